#include "web/regex/gbk_units.h"

#include "text/codepage_backend.h"
#include "text/text.h"

namespace varnock::regex {
namespace {

// What a character that does not decode to one unit becomes: it still is one character, so
// "." takes it whole and nothing can match inside it.
constexpr char16_t kUndecodable = 0xFFFD;

bool isPairLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// The one unit of the character at [i, i + length), or kUndecodable.
char16_t decodeCharacter(std::string_view gbk, size_t i, size_t length) {
  std::u16string unit;
  if (!codepage_backend::decodeStrict(codepage_backend::kGbk, gbk.substr(i, length), unit) ||
      unit.size() != 1)
    return kUndecodable;
  // A two-byte character never stands for an ASCII one.
  if (length == 2 && unit[0] < 0x80) return kUndecodable;
  return unit[0];
}

// The whole text converted at once lines up with its characters when it is valid GBK and no
// character starts with 0x80 (which the decoder reads as a character of its own while the
// text functions take it with the byte after it).
bool convertWhole(std::string_view gbk, GbkUnits& out) {
  if (!codepage_backend::decodeStrict(codepage_backend::kGbk, gbk, out.units)) return false;
  out.byteOffset.clear();
  out.byteOffset.reserve(out.units.size() + 1);
  size_t i = 0;
  while (i < gbk.size()) {
    const size_t k = out.byteOffset.size();
    if (k >= out.units.size()) return false;
    const unsigned char b = static_cast<unsigned char>(gbk[i]);
    const size_t length = gbkCharLength(gbk, i);
    if (b < 0x80 ? out.units[k] != b : (!isPairLead(b) || length != 2 || out.units[k] < 0x80))
      return false;
    out.byteOffset.push_back(static_cast<std::uint32_t>(i));
    i += length;
  }
  if (out.byteOffset.size() != out.units.size()) return false;
  out.byteOffset.push_back(static_cast<std::uint32_t>(gbk.size()));
  return true;
}

}  // namespace

GbkUnits gbkUnits(std::string_view gbk) {
  GbkUnits out;
  if (gbk.empty()) {
    out.byteOffset.push_back(0);
    return out;
  }
  if (convertWhole(gbk, out)) return out;
  // Character by character, as the text functions count them: a byte below 0x80 alone, any
  // other byte with the byte after it (when there is one). Each character gives one unit.
  out.units.clear();
  out.byteOffset.clear();
  out.units.reserve(gbk.size());
  out.byteOffset.reserve(gbk.size() + 1);
  std::vector<std::uint32_t> starts;
  std::u16string run;
  size_t i = 0;
  while (i < gbk.size()) {
    if (static_cast<unsigned char>(gbk[i]) < 0x80) {
      out.units.push_back(static_cast<unsigned char>(gbk[i]));
      out.byteOffset.push_back(static_cast<std::uint32_t>(i));
      ++i;
      continue;
    }
    // A run of two-byte characters with proper lead bytes decodes at once when it is valid;
    // then its units line up with its characters one for one.
    const size_t runStart = i;
    starts.clear();
    while (i + 1 < gbk.size() && isPairLead(static_cast<unsigned char>(gbk[i]))) {
      starts.push_back(static_cast<std::uint32_t>(i));
      i += 2;
    }
    if (!starts.empty() &&
        codepage_backend::decodeStrict(codepage_backend::kGbk, gbk.substr(runStart, i - runStart),
                                       run) &&
        run.size() == starts.size()) {
      bool allWide = true;
      for (char16_t u : run) allWide = allWide && u >= 0x80;
      if (allWide) {
        out.units += run;
        out.byteOffset.insert(out.byteOffset.end(), starts.begin(), starts.end());
        continue;
      }
    }
    i = runStart;
    const size_t stop = starts.empty() ? i + 1 : runStart + 2 * starts.size();
    while (i < stop) {
      const size_t length = gbkCharLength(gbk, i);
      out.units.push_back(decodeCharacter(gbk, i, length));
      out.byteOffset.push_back(static_cast<std::uint32_t>(i));
      i += length;
    }
  }
  out.byteOffset.push_back(static_cast<std::uint32_t>(gbk.size()));
  return out;
}

}  // namespace varnock::regex
