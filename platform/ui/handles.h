// Native handle types named without <windows.h>, so window code outside platform/ stays free
// of Win32 headers. They are the very types Win32 uses (HWND is HWND__*).
#pragma once

struct HWND__;

namespace varnock::ui {

using WindowHandle = HWND__*;

}  // namespace varnock::ui
