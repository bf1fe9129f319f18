#include "platform/decor/layer.h"

namespace varnock {

bool Layer::make(HDC target, int width, int height) {
  release();
  if (width <= 0 || height <= 0) return false;
  MemoryDc dc(CreateCompatibleDC(target));
  GdiObject bitmap(CreateCompatibleBitmap(target, width, height));
  if (!dc || !bitmap) return false;
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  bitmapSelection_.emplace(dc_.get(), bitmap_.get());
  width_ = width;
  height_ = height;
  return true;
}

void Layer::release() {
  fontSelection_.reset();
  bitmapSelection_.reset();
  bitmap_.reset();
  dc_.reset();
  width_ = 0;
  height_ = 0;
}

void Layer::selectFont(HFONT font) {
  fontSelection_.reset();
  if (dc_ && font) fontSelection_.emplace(dc_.get(), font);
}

void fillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  // The DC's own brush takes any colour: no brush is made and deleted for a fill.
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace varnock
