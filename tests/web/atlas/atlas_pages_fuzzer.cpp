// The atlas site's pages as a hostile server may send them: the results rows, the detail and
// intermediate pages' links, and where a link is saved. Whatever the page, the saved file stays
// a plain name inside the atlas folder, however the name's bytes are read as code page 936.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/atlas/atlas_pages.h"

namespace {

constexpr std::string_view kFolder = "C:\\Varnock";
constexpr std::string_view kAtlasFolder = "C:\\Varnock\\TJ\\";

void check(bool condition) {
  if (!condition) std::abort();
}

bool isSeparatorOrDevice(unsigned char c) {
  return c < 0x20 ||
         std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// Reads the name a character at a time, a lead byte taking its next byte when trailFits says
// so, and finds any character that would make the name more than one plain name.
template <typename TrailFits>
bool plainName(std::string_view name, TrailFits trailFits) {
  if (name.find_first_not_of(". ") == std::string_view::npos) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < name.size() &&
        trailFits(static_cast<unsigned char>(name[i + 1]))) {
      ++i;
    } else if (isSeparatorOrDevice(c)) {
      return false;
    }
  }
  return true;
}

void checkTarget(std::string_view link) {
  const varnock::Text target = varnock::atlas::atlasTarget(kFolder, link);
  if (target.empty()) return;
  check(target.compare(0, kAtlasFolder.size(), kAtlasFolder) == 0);
  const std::string_view name = std::string_view(target).substr(kAtlasFolder.size());
  // A reader that pairs a lead byte with any byte, and one that pairs it only with a valid
  // trail byte: the name must be plain under both.
  check(plainName(name, [](unsigned char) { return true; }));
  check(plainName(name, [](unsigned char t) { return t >= 0x40 && t <= 0xFE && t != 0x7F; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  if (const auto rows = varnock::atlas::resultRows(page)) {
    for (std::size_t i = 0; i < rows->size(); ++i) {
      check((*rows)[i].number == std::to_string(i + 1));
      checkTarget((*rows)[i].link);
    }
  }
  (void)varnock::atlas::intermediatePageUrl(page);
  checkTarget(varnock::atlas::downloadLink(page));
  checkTarget(page);
  return 0;
}
