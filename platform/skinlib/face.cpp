#include "platform/skinlib/face.h"

#include "platform/skinlib/skin_state.h"

namespace varnock::skinlib {

void paintFace(HDC dc, const RECT& rect, COLORREF face, int lightPercent) {
  const int height = rect.bottom - rect.top;
  const COLORREF top = mixColours(face, RGB(255, 255, 255), lightPercent);
  // One band a row, filled with the DC's own brush: no brush is made for a row.
  const HBRUSH bandBrush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  const COLORREF previous = GetDCBrushColor(dc);
  for (int y = 0; y < height; ++y) {
    SetDCBrushColor(dc, mixColours(top, face, height > 1 ? y * 100 / (height - 1) : 100));
    const RECT line = {rect.left, rect.top + y, rect.right, rect.top + y + 1};
    FillRect(dc, &line, bandBrush);
  }
  SetDCBrushColor(dc, previous);
}

}  // namespace varnock::skinlib
