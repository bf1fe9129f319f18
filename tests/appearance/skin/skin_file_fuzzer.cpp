// Reads arbitrary bytes as a skin file. An input whose first byte is odd becomes the body of a
// file with a correct head (magic, version, length, checksum), so that the record walk is
// reached; any other input is read as it is. A file that reads must give a usable look.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "appearance/skin/skin_format.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sf = varnock::skinformat;
  std::vector<std::uint8_t> file(data, data + size);
  if (size > 0 && (data[0] & 1) != 0) {
    file.assign(sf::kHeadSize, 0);
    for (int k = 0; k < 4; ++k) file[k] = sf::kMagic[k];
    file[4] = static_cast<std::uint8_t>(sf::kVersion);
    file.insert(file.end(), data + 1, data + size);
    const std::size_t body = size - 1;
    put32(file, 8, static_cast<std::uint32_t>(body));
    put32(file, 12, sf::checksum(file.data() + sf::kHeadSize, body));
  }
  // An exact copy, so that a read past the end is caught by the sanitizer.
  std::uint8_t* exact = file.empty() ? nullptr : new std::uint8_t[file.size()];
  for (std::size_t i = 0; i < file.size(); ++i) exact[i] = file[i];
  sf::SkinLook look{};
  if (sf::readSkin(exact, file.size(), look)) {
    check(look.faceLightPercent <= 100);
    for (std::uint32_t colour : look.colours) {
      check(colour <= 0xFFFFFF);
      const std::uint32_t adjusted = sf::adjustColour(colour, static_cast<int>(colour % 720) - 360,
                                                      static_cast<int>(colour >> 8) % 201 - 100,
                                                      static_cast<int>(colour >> 16) % 201 - 100);
      check(adjusted <= 0xFFFFFF);
    }
  }
  delete[] exact;
  return 0;
}
