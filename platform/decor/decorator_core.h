#pragma once
// What the label and button decorators share: the subclass of the one window a decorator
// serves, its painting (erase and paint both draw the decorator's picture), the decorator's own
// timer, hover tracking, and the window's font followed. The decorator supplies the picture and
// what a tick, a hover or a change of the window does to it.
//
//   struct State : DecoratorCore::Hooks {
//     DecoratorCore core{*this};
//     void render(HDC dc) override { ... }
//     void tick() override { ... }
//     void release() override { ... }
//   };
//
// User-interface thread only.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "appearance/decor/marquee.h"
#include "platform/ui/window_subclass.h"

namespace varnock {

class DecoratorCore {
 public:
  class Hooks {
   public:
    virtual void render(HDC dc) = 0;  // the whole picture, onto a window or erase DC
    virtual void tick() = 0;          // the decorator's timer
    virtual void release() = 0;       // the window is being destroyed: drop the surfaces
    // A message handled around or instead of the window's own procedure; nothing passes it on.
    virtual std::optional<LRESULT> takeMessage(HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }
    // After the window's own procedure has handled the message (the core has already taken
    // WM_SETFONT's new font).
    virtual void afterMessage(UINT, WPARAM) {}

   protected:
    ~Hooks() = default;
  };

  explicit DecoratorCore(Hooks& hooks);
  // The window may outlive the decorator (a test, or an exit routine that runs while windows
  // are open): its timer must not tick into a procedure that is gone. The subclass lets go of
  // the window by itself.
  ~DecoratorCore();
  DecoratorCore(const DecoratorCore&) = delete;
  DecoratorCore& operator=(const DecoratorCore&) = delete;

  // True while the decorator serves a window that still exists.
  [[nodiscard]] bool servesLiveWindow() const;
  // Takes over `window`'s messages and reads its font.
  void bind(HWND window);
  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] HFONT font() const { return font_; }

  // (Re)starts the timer; 0 or less stops it.
  void startTimer(int milliseconds);
  void stopTimer();
  [[nodiscard]] bool timerRunning() const { return timerRunning_; }

  static LRESULT forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ui::WindowSubclass::forward(window, message, wParam, lParam);
  }

 private:
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Hooks& hooks_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  bool tracking_ = false;
  bool timerRunning_ = false;
  ui::WindowSubclass subclass_{[this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return handle(window, message, wParam, lParam);
  }};
};

// The window's text, whole.
std::wstring windowTextOf(HWND window);
RECT toRect(const DecorRect& r);
// `colour` itself, or the system colour when it is ui::kNoColor.
COLORREF colourOr(std::uint32_t colour, int systemColour);

}  // namespace varnock
