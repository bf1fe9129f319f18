// Searching a subject for a literal: the scan looks for its least common unit (in both case
// forms when case is ignored) with the vector scans of regex_scan, then compares the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "web/regex/regex_chars.h"
#include "web/regex/regex_scan.h"

namespace varnock::regex {

// Rough frequency of a character in web pages and lists: lower is more common.
int commonness(char16_t c);

struct Literal {
  std::u16string text;  // folded when fold is set
  bool fold = false;
  // With fold: the lower-case partner of each unit of text, and whether those two are every
  // form of every unit (else units are folded one by one to be compared).
  std::u16string lower;
  bool twoFormsEach = true;
  std::uint32_t pivot = 0;  // the unit the scan looks for
  // The forms of the pivot that the scan looks for; with twoForms false every unit is folded
  // and compared with key instead (a letter with more than two case forms).
  char16_t key = 0;
  char16_t other = 0;
  bool twoForms = true;
  Lanes keyLanes, otherLanes;
};

// text as the subject must show it: folded when case is ignored.
Literal makeLiteral(std::u16string_view text, bool ignoreCase);

namespace detail {
inline bool literalAt(const char16_t* s, const Literal& lit) {
  const char16_t* t = lit.text.data();
  const size_t len = lit.text.size();
  if (!lit.fold) return std::memcmp(s, t, len * sizeof(char16_t)) == 0;
  if (lit.twoFormsEach) return equalsEither(s, t, lit.lower.data(), len);
  for (size_t k = 0; k < len; ++k)
    if (foldCase(s[k]) != t[k]) return false;
  return true;
}
}  // namespace detail

// The first place q >= from where lit stands whole before limit, or -1. scanned grows by the
// units the scan passed and compared. Always inlined: the 32-bit build would otherwise call it,
// passing its arguments on the stack, for every hop between two nearby literals.
[[gnu::always_inline]] inline std::ptrdiff_t findLiteral(const char16_t* s, std::ptrdiff_t from,
                                                         std::ptrdiff_t limit, const Literal& lit,
                                                         std::uint64_t& scanned) {
  using Pos = std::ptrdiff_t;
  const Pos len = static_cast<Pos>(lit.text.size());
  const Pos pivot = static_cast<Pos>(lit.pivot);
  const Pos end = limit - (len - pivot) + 1;  // past the last pivot place where lit fits
  const Pos first = from + pivot;
  Pos i = first;
  while (i < end) {
    if (lit.twoForms) {
      i = findUnit(s, i, end, lit.keyLanes, lit.otherLanes);
    } else {
      while (i < end && foldCase(s[i]) != lit.key) ++i;
    }
    if (i >= end) break;
    // A literal of one unit is its pivot: the scan found it whole.
    if ((len == 1 && lit.twoForms) || detail::literalAt(s + i - pivot, lit)) {
      scanned += static_cast<std::uint64_t>(i - first + len);
      return i - pivot;
    }
    scanned += static_cast<std::uint64_t>(len);  // the comparison that failed
    ++i;
  }
  scanned += static_cast<std::uint64_t>(std::max(i, first) - first);
  return -1;
}

}  // namespace varnock::regex
