// Pictures from resources: a PNG or a run-length BMP stored as RCDATA reads to the same pixels
// as the BMP it was made from, a BITMAP resource reads as before, and a missing or broken picture
// gives no bitmap.
#include "platform/ui/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnock::ui {
namespace {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // top-down rows, 0x00RRGGBB
};

// The bitmap's pixels as 32-bit top-down rows, alpha cleared (a BMP has none to compare).
Pixels pixelsOf(HBITMAP bitmap) {
  Pixels pixels;
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return pixels;
  pixels.width = info.bmWidth;
  pixels.height = info.bmHeight;
  pixels.rgb.resize(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = -info.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.rgb.data(),
                             &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != info.bmHeight) pixels.rgb.clear();
  for (std::uint32_t& pixel : pixels.rgb) pixel &= 0x00FFFFFF;
  return pixels;
}

TEST(Picture, CompressedResourcesReadToTheSamePixelsAsTheirBmp) {
  HMODULE module = GetModuleHandleW(nullptr);
  HBITMAP fromBmp = loadPicture(module, L"SEVEN_BY_FIVE_BMP");
  ASSERT_NE(fromBmp, nullptr);
  const Pixels bmp = pixelsOf(fromBmp);
  EXPECT_EQ(bmp.width, 7);
  EXPECT_EQ(bmp.height, 5);
  ASSERT_EQ(bmp.rgb.size(), 35u);
  EXPECT_EQ(bmp.rgb[1], 0x002505E2u);  // (37, 5, 226), the second pixel of the top row
  for (const wchar_t* name : {L"SEVEN_BY_FIVE_PNG", L"SEVEN_BY_FIVE_RLE8"}) {
    HBITMAP compressed = loadPicture(module, name);
    ASSERT_NE(compressed, nullptr) << name;
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(compressed, sizeof info, &info));
    EXPECT_EQ(info.bmBitsPixel, 32) << name;
    const Pixels pixels = pixelsOf(compressed);
    EXPECT_EQ(pixels.width, bmp.width) << name;
    EXPECT_EQ(pixels.height, bmp.height) << name;
    EXPECT_EQ(pixels.rgb, bmp.rgb) << name;
    DeleteObject(compressed);
  }
  DeleteObject(fromBmp);
}

TEST(Picture, MissingOrBrokenPictureGivesNoBitmap) {
  HMODULE module = GetModuleHandleW(nullptr);
  for (const wchar_t* name : {L"NO_SUCH_PICTURE", L"NOT_A_PICTURE"}) {
    HBITMAP bitmap = loadPicture(module, name);
    EXPECT_EQ(bitmap, nullptr) << name;
    if (bitmap) DeleteObject(bitmap);
  }
}

}  // namespace
}  // namespace varnock::ui
