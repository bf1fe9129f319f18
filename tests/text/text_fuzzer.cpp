// Properties of the text and number primitives on arbitrary bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/codepage.h"
#include "text/figures.h"
#include "text/numbers.h"
#include "text/text.h"

namespace {

// Unlike assert, this still works with NDEBUG defined; the fuzzer reports the abort as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

// Walks from the start, because a byte alone does not show whether it begins a GBK character or
// ends one. Overshooting index means it falls inside a character.
bool isBoundary(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  while (pos < index) pos += varnock::gbkCharLength(text, pos);
  return pos == index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks a needle of 0 to 3 bytes, capped by what is left: with size 3 and a first
  // byte of 7 the needle takes 2 bytes and the text is empty.
  const std::size_t needleLength = std::min<std::size_t>(data[0] % 4, size - 1);
  const std::string needle(reinterpret_cast<const char*>(data) + 1, needleLength);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + needleLength,
                         size - 1 - needleLength);
  using namespace varnock;

  for (bool ignoreCase : {false, true}) {
    const int at = find(text, needle, 1, ignoreCase);
    if (at > 0) {
      // Positions count from 1, hence the - 1. A match must not start at the second byte of a
      // character.
      check(isBoundary(text, static_cast<std::size_t>(at) - 1));
      if (!ignoreCase)
        check(text.compare(static_cast<std::size_t>(at) - 1, needle.size(), needle) == 0);
    }
    const int last = findLast(text, needle, ignoreCase);
    check((at == -1) == (last == -1));
    check(last >= at);
  }

  check(replace(text, needle, needle) == text);

  if (!needle.empty() && !text.empty()) {
    std::string joined;
    const auto pieces = split(text, needle);
    for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? needle : "") + pieces[i];
    // The second form allows for split leaving out an empty piece after a final separator.
    check(joined == text || joined + needle == text);
  }

  const std::string trimmed = trim(text);
  check(text.find(trimmed) != std::string::npos);
  check(trimmed.empty() || trimmed[0] != ' ');

  (void)toInt(text);
  const double d = toDouble(text);
  const float f = toFloat(text);
  // Six digits keep a relative error within 5e-6; the tiny absolute term covers subnormals, whose
  // spacing is coarse relative to their size.
  if (std::isfinite(f)) {
    const float back = toFloat(floatToText(f));
    check(std::fabs(back - f) <= std::fabs(f) * 1e-5f + 1e-38f);
  }
  // Thirteen digits keep the error within 5e-13 of the value. The first byte also serves as a
  // digit count from -128 to 127.
  if (std::isfinite(d)) {
    const double back = toDouble(doubleToText(d));
    check(std::fabs(back - d) <= std::fabs(d) * 1e-12);
    (void)varnock::round(d, static_cast<int>(data[0]) - 128);
    (void)floorToInt(d);
  }

  // A whole figure reads as atof reads it once it has no separators and no currency sign.
  if (const auto figure = readFigure(text)) {
    const std::string folded = foldFullWidth(text);
    if (folded.find_first_of(",$") == std::string::npos) check(*figure == toDouble(text));
  }

  // Invalid bytes become U+FFFD, so the way back need not restore the text; these conversions are
  // only run, not compared.
  const std::u16string wide = gbkToUtf16(text);
  (void)utf16ToGbk(wide);
  std::string out;
  (void)convertToGbk("utf-8", text, out);
  (void)convertToGbk("gb18030", text, out);
  return 0;
}
