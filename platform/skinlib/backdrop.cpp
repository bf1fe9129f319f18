#include "platform/skinlib/backdrop.h"

#include "appearance/skin/contrast.h"
#include "platform/base/gdi_owners.h"

namespace varnock::skinlib {

namespace {

// A small copy is enough to tell the background from the strokes of the text over it.
constexpr int kMostColumns = 64;
constexpr int kMostRows = 32;
constexpr int kBins = 64;
constexpr int kLuminancePerBin = 10000 / kBins + 1;

}  // namespace

COLORREF backdropColour(HDC dc, HWND control, COLORREF fallback) {
  RECT rect;
  if (!GetClientRect(control, &rect) || rect.right <= 0 || rect.bottom <= 0) {
    return fallback;
  }
  const int columns = rect.right < kMostColumns ? rect.right : kMostColumns;
  const int rows = rect.bottom < kMostRows ? rect.bottom : kMostRows;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = columns;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const MemoryDc memory(CreateCompatibleDC(dc));
  if (!bitmap || !memory || bits == nullptr) {
    return fallback;
  }
  {
    const Selection selection(memory.get(), bitmap.get());
    SetStretchBltMode(memory.get(), COLORONCOLOR);  // whole pixels, no blending of text and back
    if (!StretchBlt(memory.get(), 0, 0, columns, rows, dc, 0, 0, rect.right, rect.bottom,
                    SRCCOPY)) {
      return fallback;
    }
    GdiFlush();
  }
  // Text covers the lesser part of a label: the median luminance is the background's. The
  // colour is the mean of the pixels in the median's bin.
  int counts[kBins] = {};
  const auto* pixels = static_cast<const RGBQUAD*>(bits);
  const int total = columns * rows;
  for (int i = 0; i < total; ++i) {
    const RGBQUAD p = pixels[i];
    ++counts[skinformat::luminanceOf(RGB(p.rgbRed, p.rgbGreen, p.rgbBlue)) / kLuminancePerBin];
  }
  int median = 0;
  for (int seen = 0; median < kBins; ++median) {
    seen += counts[median];
    if (seen * 2 >= total) {
      break;
    }
  }
  int red = 0, green = 0, blue = 0;
  for (int i = 0; i < total; ++i) {
    const RGBQUAD p = pixels[i];
    if (skinformat::luminanceOf(RGB(p.rgbRed, p.rgbGreen, p.rgbBlue)) / kLuminancePerBin ==
        median) {
      red += p.rgbRed;
      green += p.rgbGreen;
      blue += p.rgbBlue;
    }
  }
  const int inBin = counts[median];
  return RGB(red / inBin, green / inBin, blue / inBin);
}

}  // namespace varnock::skinlib
