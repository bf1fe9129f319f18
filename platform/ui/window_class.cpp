/*
 * Registers a window class under the running executable's module; repeating a registration also
 * succeeds.
 */
#include "platform/ui/internal.h"

namespace varnock::ui::detail {

bool registerWindowClass(const wchar_t* name, WNDPROC procedure, const wchar_t* cursor, HICON icon,
                         HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hCursor = LoadCursorW(nullptr, cursor);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  // A duplicate name counts as success, but the existing class keeps its first procedure, icon and
  // background.
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace varnock::ui::detail
