#pragma once
// A message handler put in front of one window's procedure at a time (comctl32 subclassing).
// Attaching refuses a window that no longer exists and a second window while the first lives;
// the handler lets go of its window by itself on the window's last message (WM_NCDESTROY), and
// letting go leaves any later subclasser of the window working. User-interface thread only.
//
//   ui::WindowSubclass hook([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
//     if (m == WM_PAINT) return paint(w);
//     return ui::WindowSubclass::forward(w, m, wp, lp);
//   });
//   hook.attach(label);

#include <windows.h>

#include <functional>

namespace varnock::ui {

class WindowSubclass {
 public:
  // Sees every message of the attached window but WM_NCDESTROY, which lets go of it first.
  using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

  explicit WindowSubclass(Handler handler);
  // Lets go of a window that is still alive: its procedure must not call into freed memory.
  ~WindowSubclass();
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;

  // True when the handler now sees `window`'s messages; false when it still serves a live
  // window or `window` is not a window.
  [[nodiscard]] bool attach(HWND window);
  // Takes the handler out of the window's chain; nothing when not attached.
  void detach();
  // The window served, or null.
  [[nodiscard]] HWND window() const { return window_; }

  // Passes a message on to the procedure the window had before this handler.
  static LRESULT forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data);
  Handler handler_;
  HWND window_ = nullptr;
};

}  // namespace varnock::ui
