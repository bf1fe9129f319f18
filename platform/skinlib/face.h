#pragma once
// The skin's faces (push buttons, title bars): a colour lit from the top.
#include <windows.h>

namespace varnock::skinlib {

// Fills `rect` with `face`, `lightPercent` of the way to white at its top row and fading to
// `face` itself at its bottom row.
void paintFace(HDC dc, const RECT& rect, COLORREF face, int lightPercent);

}  // namespace varnock::skinlib
