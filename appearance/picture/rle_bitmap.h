// Reading an 8-bit bitmap file compressed with run lengths (BMP, BI_RLE8): the form of the
// launcher's background, which is read before the first window shows, where decoding a PNG
// would first load GDI+ and the system's image codecs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnock {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // top-down rows, 0xFFRRGGBB (opaque)
};

// The picture of a whole BMP file in BI_RLE8, or nothing when the bytes are not one or break
// its rules: a header or palette past the end, a colour beyond the palette, a run past the end
// of its row or rows past the picture's height. Pixels the runs skip stay black.
[[nodiscard]] std::optional<DecodedPicture> decodeRle8Bitmap(std::span<const std::uint8_t> file);

}  // namespace varnock
