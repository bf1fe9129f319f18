// Native handle types named without <windows.h>, so window code outside platform/ stays free
// of Win32 headers. They are the very types Win32 uses (HWND is HWND__*).
#pragma once

#include "platform/base/unique_handle.h"

struct HWND__;
struct HFONT__;

namespace varnock::ui {

using WindowHandle = HWND__*;
using FontHandle = HFONT__*;

// A font the framework made for a window's controls, deleted with it (as every GDI object is,
// by platform/base/gdi_owners.h).
void deleteFont(FontHandle font);
using OwnedFont = UniqueHandle<FontHandle, deleteFont>;

}  // namespace varnock::ui
