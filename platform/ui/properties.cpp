/*
 * Thin wrappers over Win32 calls on a bare handle, which convert text between narrow and wide
 * strings and keep no state between calls.
 */
#include "platform/ui/properties.h"

#include <windows.h>

#include "platform/base/wide.h"

namespace varnock::ui {

void setWindowText(WindowHandle window, std::string_view text) {
  if (window && IsWindow(window)) SetWindowTextW(window, toWide(text).c_str());
}

std::string windowText(WindowHandle window) {
  if (!window || !IsWindow(window)) return {};
  // One place more for the terminator: for "abc" the buffer holds 4, GetWindowTextW returns 3, and
  // the resize drops the rest.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return fromWide(text);
}

void setWindowVisible(WindowHandle window, bool visible) {
  if (window && IsWindow(window)) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

// Also false while a parent window is hidden.
bool windowVisible(WindowHandle window) { return window && IsWindowVisible(window); }

bool windowExists(WindowHandle window) { return window && IsWindow(window); }

ScreenRect windowRect(WindowHandle window) {
  RECT r{};
  if (!window || !GetWindowRect(window, &r)) return {};
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void moveWindow(WindowHandle window, int left, int top) {
  if (window && IsWindow(window)) {
    // For a child window these count from the parent's client area, unlike windowRect's screen
    // coordinates.
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace varnock::ui
