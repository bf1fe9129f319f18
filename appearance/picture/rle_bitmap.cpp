/*
 * Turns a run-length compressed 8-bit bitmap into opaque 32-bit pixels. The headers and the
 * palette's extent are checked first, then the palette is converted, and then a loop reads the
 * data as byte pairs that either repeat a colour or give a command. Pixels are written through one
 * lambda, which holds the checks on colour, column and row. Any broken rule discards the whole
 * picture.
 */
#include "appearance/picture/rle_bitmap.h"

#include <cstddef>

namespace varnock {

namespace {

// Does no bounds check: the caller must know that four bytes exist at `at`.
std::uint32_t little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kRle8 = 1;
constexpr int kLargestSide = 16384;

}  // namespace

std::optional<DecodedPicture> decodeRle8Bitmap(std::span<const std::uint8_t> file) {
  if (file.size() < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  const std::uint32_t dataAt = little32(file, 10);
  const std::uint32_t infoSize = little32(file, kFileHeader);
  const auto width = static_cast<std::int32_t>(little32(file, kFileHeader + 4));
  const auto height = static_cast<std::int32_t>(little32(file, kFileHeader + 8));
  // Compressed bitmaps are stored bottom-up only.
  if (infoSize < 40 || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
      little16(file, kFileHeader + 14) != 8 || little32(file, kFileHeader + 16) != kRle8) {
    return std::nullopt;
  }
  std::uint32_t colours = little32(file, kFileHeader + 32);
  if (colours == 0) colours = 256;
  const std::size_t paletteAt = kFileHeader + infoSize;
  // The order matters: `paletteAt` is held against the file size before it is subtracted from it.
  // A file of 1,078 bytes with a 40-byte info header has (1078 - 54) / 4 = 256 entries, just
  // enough for a full palette.
  if (colours > 256 || paletteAt > file.size() || (file.size() - paletteAt) / 4 < colours ||
      dataAt < paletteAt + colours * 4 || dataAt > file.size()) {
    return std::nullopt;
  }
  // Only the first `colours` entries are set; the index test in `put` keeps the rest from being
  // read.
  std::uint32_t palette[256];
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::size_t at = paletteAt + i * 4;  // blue, green, red, unused
    palette[i] = 0xFF000000u | static_cast<std::uint32_t>(file[at + 2]) << 16 |
                 static_cast<std::uint32_t>(file[at + 1]) << 8 | file[at];
  }

  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        0xFF000000u);
  // x, y in the file's bottom-up order; a row is written at (height - 1 - y).
  int x = 0;
  int y = 0;
  std::size_t at = dataAt;
  // Fails rather than wrapping to the next row, so `x` may equal `width` after a full row, but the
  // next pixel then needs an end of line first. With height 4, y = 0 writes row 3.
  const auto put = [&](std::uint8_t index) {
    if (index >= colours || x >= width || y >= height) return false;
    picture.pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = palette[index];
    ++x;
    return true;
  };
  while (at + 2 <= file.size()) {
    const std::uint8_t count = file[at];
    const std::uint8_t value = file[at + 1];
    at += 2;
    if (count > 0) {  // a run of one colour
      for (int i = 0; i < count; ++i) {
        if (!put(value)) return std::nullopt;
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      // Accepted at any point, even before the last row; pixels not yet written keep the black
      // fill.
      case 1:  // end of bitmap
        return picture;
      case 2:  // move right and up
        if (at + 2 > file.size()) return std::nullopt;
        x += file[at];
        y += file[at + 1];
        at += 2;
        // Landing exactly on the right or top edge is allowed, since a line or bitmap end may
        // follow; a pixel there would be refused by `put`.
        if (x > width || y > height) return std::nullopt;
        break;
      default: {  // `value` colours as they are, padded to an even length
        const std::size_t length = value;
        if (file.size() - at < length) return std::nullopt;
        for (std::size_t i = 0; i < length; ++i) {
          if (!put(file[at + i])) return std::nullopt;
        }
        // Three colours take four bytes. If the padding byte is absent at the end of the file,
        // `at` passes the end by one and the loop condition stops the reading.
        at += length + (length & 1);
        break;
      }
    }
  }
  // The data may end without its end-of-bitmap mark once every row is written.
  return y >= height ? std::optional<DecodedPicture>(std::move(picture)) : std::nullopt;
}

}  // namespace varnock
