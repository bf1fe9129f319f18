#pragma once
// What lies behind a control that draws straight onto its parent's picture (a label with a
// transparent background), read back from the control's device context.
#include <windows.h>

namespace varnock::skinlib {

// The colour most of `control`'s area shows in `dc` at the moment: the parent's background under
// it, even where the control's old text still lies on it. `fallback` when it cannot be read.
COLORREF backdropColour(HDC dc, HWND control, COLORREF fallback);

}  // namespace varnock::skinlib
