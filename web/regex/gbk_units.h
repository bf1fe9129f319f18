// A GBK text as the UTF-16 units the engine matches, one unit per character as the text
// functions count characters (a byte below 0x80 alone, any other byte with the byte after it),
// with the byte offset of every unit, so that matches found in units can be cut out of the
// original bytes exactly. A character that does not decode to one unit becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::regex {

struct GbkUnits {
  std::u16string units;
  // byteOffset[i]: where the character of unit i starts in the GBK text;
  // byteOffset[units.size()] is the text's length.
  std::vector<std::uint32_t> byteOffset;
};

GbkUnits gbkUnits(std::string_view gbk);

}  // namespace varnock::regex
