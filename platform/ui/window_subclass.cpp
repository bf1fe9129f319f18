#include "platform/ui/window_subclass.h"

#include <commctrl.h>

#include <utility>

namespace varnock::ui {

WindowSubclass::WindowSubclass(Handler handler) : handler_(std::move(handler)) {}

WindowSubclass::~WindowSubclass() { detach(); }

bool WindowSubclass::attach(HWND window) {
  if (window_ && IsWindow(window_)) return false;
  window_ = nullptr;
  if (!window || !IsWindow(window)) return false;
  // This object's address names the subclass, so one window may carry several of them.
  if (!SetWindowSubclass(window, procedure, reinterpret_cast<UINT_PTR>(this),
                         reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  window_ = window;
  return true;
}

void WindowSubclass::detach() {
  if (window_ && IsWindow(window_)) {
    RemoveWindowSubclass(window_, procedure, reinterpret_cast<UINT_PTR>(this));
  }
  window_ = nullptr;
}

LRESULT WindowSubclass::forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowSubclass::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<WindowSubclass*>(data);
  if (message == WM_NCDESTROY) {
    // The window's last message: after it the window is gone, and so is this subclass.
    RemoveWindowSubclass(window, procedure, reinterpret_cast<UINT_PTR>(self));
    self->window_ = nullptr;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  return self->handler_(window, message, wParam, lParam);
}

}  // namespace varnock::ui
