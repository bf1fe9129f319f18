/*
 * Builds small 8-bit run-length bitmaps in memory and checks what decodeRle8Bitmap makes of them:
 * exact pixels for sound input, no picture for input that breaks the format. A case supplies only
 * its size and run data, and rleFile puts the headers and a three-colour palette around them. Run
 * data starts with the bottom row, while the expected pixels are listed from the top row down. The
 * last test decodes a bitmap from disk instead.
 */
#include "appearance/picture/rle_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace varnock {
namespace {

using Bytes8 = std::vector<std::uint8_t>;

void put32(Bytes8& bytes, std::size_t at, std::uint32_t value) {
  // The low byte goes first, so 66 is stored as 42 00 00 00 in hexadecimal.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A BI_RLE8 file of the given size with a palette of red, green and blue and the given data.
Bytes8 rleFile(int width, int height, const Bytes8& data, std::uint32_t compression = 1) {
  // The file header takes 14 bytes, the info header 40 and the palette 12, so the run data starts
  // at byte 66.
  constexpr std::size_t kDataAt = 14 + 40 + 3 * 4;
  Bytes8 file(kDataAt + data.size(), 0);
  file[0] = 'B';
  file[1] = 'M';
  put32(file, 2, static_cast<std::uint32_t>(file.size()));
  put32(file, 10, kDataAt);
  put32(file, 14, 40);
  put32(file, 18, static_cast<std::uint32_t>(width));
  put32(file, 22, static_cast<std::uint32_t>(height));
  file[26] = 1;
  file[28] = 8;
  put32(file, 30, compression);
  // Three palette colours are declared, so index 3 is already out of range; a refusal case below
  // relies on this.
  put32(file, 46, 3);
  // Blue, green, red, unused: red, green, blue.
  const std::uint8_t palette[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  for (std::size_t i = 0; i < sizeof palette; ++i) file[54 + i] = palette[i];
  for (std::size_t i = 0; i < data.size(); ++i) file[kDataAt + i] = data[i];
  return file;
}

// Pixels are 0xAARRGGBB with full alpha. Palette indices 0, 1 and 2 give R, G and B.
constexpr std::uint32_t R = 0xFFFF0000u;
constexpr std::uint32_t G = 0xFF00FF00u;
constexpr std::uint32_t B = 0xFF0000FFu;
constexpr std::uint32_t K = 0xFF000000u;  // skipped: black

TEST(RleBitmap, ReadsRunsLiteralsMovesAndLineEnds) {
  struct Case {
    const char* what;
    int width, height;
    Bytes8 data;
    std::vector<std::uint32_t> pixels;  // top-down
  };
  // A pair is a count and a colour index; after a count of 0, the second byte is 0 for a line end,
  // 1 for the end, 2 for a move, or the length of a literal run. In the move case, one green pixel
  // leaves the position at x = 1 in the bottom row; moving by 1, 1 leads to x = 2 in the row
  // above, where the blue pixel goes.
  const Case cases[] = {
      {"runs, bottom row first", 3, 2, {3, 0, 0, 0, 1, 1, 2, 2, 0, 0, 0, 1}, {G, B, B, R, R, R}},
      {"an odd literal run is padded", 3, 1, {0, 3, 2, 1, 0, 0xEE, 0, 1}, {B, G, R}},
      {"a move skips pixels, which stay black",
       3,
       2,
       {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
       {K, K, B, G, K, K}},
      {"a short line ends early", 2, 2, {1, 0, 0, 0, 2, 2, 0, 1}, {B, B, R, K}},
      {"no end mark once every row is written", 1, 2, {1, 0, 0, 0, 1, 1, 0, 0}, {G, R}},
  };
  for (const Case& c : cases) {
    const auto picture = decodeRle8Bitmap(rleFile(c.width, c.height, c.data));
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->width, c.width) << c.what;
    EXPECT_EQ(picture->height, c.height) << c.what;
    EXPECT_EQ(picture->pixels, c.pixels) << c.what;
  }
}

TEST(RleBitmap, RefusesWhatBreaksTheFormat) {
  struct Case {
    const char* what;
    Bytes8 file;
  };
  Bytes8 truncated = rleFile(2, 1, {2, 0, 0, 1});
  // 60 bytes hold both headers but only half of the palette, which runs from byte 54 to 66.
  truncated.resize(60);
  Bytes8 paletteTooLong = rleFile(2, 1, {2, 0, 0, 1});
  // 200 colours would need 800 bytes, far more than the 70 bytes of this file.
  put32(paletteTooLong, 46, 200);
  Bytes8 topDown = rleFile(2, 1, {2, 0, 0, 1});
  // A negative height marks a bitmap stored from the top row down.
  put32(topDown, 22, static_cast<std::uint32_t>(-1));
  const Case cases[] = {
      {"not a bitmap", Bytes8(80, 'x')},
      {"uncompressed", rleFile(2, 1, {2, 0, 0, 1}, 0)},
      {"header cut short", truncated},
      {"palette past the end", paletteTooLong},
      {"top-down", topDown},
      {"colour beyond the palette", rleFile(2, 1, {2, 3, 0, 1})},
      {"run past its row", rleFile(2, 1, {3, 0, 0, 1})},
      {"literal past its row", rleFile(2, 1, {0, 3, 0, 1, 2, 0, 0, 1})},
      {"literal past the data", rleFile(4, 1, {0, 4, 0, 1})},
      {"rows past the height", rleFile(1, 1, {1, 0, 0, 0, 1, 0, 0, 1})},
      {"move past the picture", rleFile(2, 2, {0, 2, 0, 3, 0, 1})},
      {"data ends before the last row", rleFile(1, 2, {1, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(decodeRle8Bitmap(c.file)) << c.what;
  }
}

// The launcher's background as shipped: a deep blue band at the top (which the launch benchmark
// and the skin's contrast rules look for), a pale face from row 80 down, one colour per row.
TEST(RleBitmap, ReadsTheLaunchersBackground) {
  std::ifstream in(LAUNCHER_BACKGROUND_FILE, std::ios::binary);
  const Bytes8 file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto picture = decodeRle8Bitmap(file);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 232);
  ASSERT_EQ(picture->height, 360);
  // The fixed row width of 232 is right only because the size was asserted above.
  const auto at = [&](int x, int y) { return picture->pixels[y * 232 + x]; };
  EXPECT_EQ(at(0, 0), 0xFF184078u);    // RGB(24, 64, 120)
  EXPECT_EQ(at(200, 1), 0xFF184078u);  // where the benchmark looks
  EXPECT_EQ(at(0, 80), 0xFFD6E4F2u);   // RGB(214, 228, 242)
  for (int y = 0; y < 360; ++y) {
    // ASSERT stops at the first differing pixel instead of reporting thousands.
    for (int x = 1; x < 232; ++x) ASSERT_EQ(at(x, y), at(0, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace varnock
