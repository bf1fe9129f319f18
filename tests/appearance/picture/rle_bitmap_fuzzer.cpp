// Reads arbitrary bytes as a run-length bitmap. An input whose first byte is odd becomes the
// run data of a file with a sound header (its second and third bytes the width and height), so
// that the runs are reached; any other input is read as it is. A picture that reads must have
// exactly its width times its height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "appearance/picture/rle_bitmap.h"

namespace {

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (size >= 3 && (data[0] & 1) != 0) {
    constexpr std::size_t kDataAt = 14 + 40 + 4 * 4;
    file.assign(kDataAt, 0);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 10, kDataAt);
    put32(file, 14, 40);
    put32(file, 18, 1u + data[1] % 64);
    put32(file, 22, 1u + data[2] % 64);
    file[26] = 1;
    file[28] = 8;
    put32(file, 30, 1);
    put32(file, 46, 4);
    file.insert(file.end(), data + 3, data + size);
  }
  const auto picture = varnock::decodeRle8Bitmap(file);
  if (picture && picture->pixels.size() != static_cast<std::size_t>(picture->width) *
                                               static_cast<std::size_t>(picture->height)) {
    std::abort();
  }
  return 0;
}
