#include "web/regex/gbk_units.h"

#include "text/codepage.h"

namespace varnock::regex {
namespace {

// Code page 936 reads 0x81..0xFE as the lead byte of a two-byte character; every other
// byte (ASCII, 0x80, 0xFF) is a character of its own.
size_t charLength(std::string_view gbk, size_t i) {
  const unsigned char b = static_cast<unsigned char>(gbk[i]);
  return (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
}

// The whole text converted at once lines up with its characters when it gives one unit per
// character and every ASCII character kept its place (true for any text that is valid GBK).
bool convertWhole(std::string_view gbk, GbkUnits& out) {
  out.units = gbkToUtf16(gbk);
  out.byteOffset.clear();
  out.byteOffset.reserve(out.units.size() + 1);
  size_t i = 0;
  while (i < gbk.size()) {
    const size_t k = out.byteOffset.size();
    if (k >= out.units.size()) return false;
    const unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80 && out.units[k] != b) return false;
    out.byteOffset.push_back(static_cast<std::uint32_t>(i));
    i += charLength(gbk, i);
  }
  if (out.byteOffset.size() != out.units.size()) return false;
  out.byteOffset.push_back(static_cast<std::uint32_t>(gbk.size()));
  return true;
}

}  // namespace

GbkUnits gbkUnits(std::string_view gbk) {
  GbkUnits out;
  if (convertWhole(gbk, out)) return out;
  out.units.clear();
  out.byteOffset.clear();
  out.units.reserve(gbk.size());
  out.byteOffset.reserve(gbk.size() + 1);
  std::vector<std::uint32_t> starts;
  size_t i = 0;
  while (i < gbk.size()) {
    const unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out.units.push_back(b);
      out.byteOffset.push_back(static_cast<std::uint32_t>(i));
      ++i;
      continue;
    }
    // A run of non-ASCII characters is converted at once; when it gives one unit per
    // character (the usual case) the units line up with the characters, otherwise each
    // character is converted on its own.
    const size_t runStart = i;
    starts.clear();
    while (i < gbk.size() && static_cast<unsigned char>(gbk[i]) >= 0x80) {
      starts.push_back(static_cast<std::uint32_t>(i));
      i += charLength(gbk, i);
    }
    const std::u16string run = gbkToUtf16(gbk.substr(runStart, i - runStart));
    if (run.size() == starts.size()) {
      out.units += run;
      out.byteOffset.insert(out.byteOffset.end(), starts.begin(), starts.end());
      continue;
    }
    for (std::uint32_t start : starts) {
      const std::u16string one = gbkToUtf16(gbk.substr(start, charLength(gbk, start)));
      out.units += one;
      out.byteOffset.insert(out.byteOffset.end(), one.size(), start);
    }
  }
  out.byteOffset.push_back(static_cast<std::uint32_t>(gbk.size()));
  return out;
}

}  // namespace varnock::regex
