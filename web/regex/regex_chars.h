// Character predicates and case folding of the regular-expression dialect. The engine works on
// UTF-16 code units; a character outside the basic plane is two units and matches as two.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace varnock::regex {

// The upper bound of a quantifier without one.
inline constexpr std::uint32_t kUnbounded = 0xFFFFFFFFu;

// Table look-ups for the units outside ASCII.
char16_t foldCaseTable(char16_t c);
char16_t lowerPartnerTable(char16_t c);

// The upper-case form used to compare letters when case is ignored (a-z, Latin-1, Latin
// Extended-A, Greek, Cyrillic and the full-width Latin letters fold; nothing maps into ASCII
// from outside it).
inline char16_t foldCase(char16_t c) {
  if (c < 128) return static_cast<unsigned>(c - u'a') < 26u ? static_cast<char16_t>(c - 32) : c;
  return foldCaseTable(c);
}
// The lower-case partner of a folded letter (c itself when it has none).
inline char16_t lowerPartner(char16_t c) {
  if (c < 128) return static_cast<unsigned>(c - u'A') < 26u ? static_cast<char16_t>(c + 32) : c;
  return lowerPartnerTable(c);
}

inline bool isWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}
inline bool isDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
// White space is space, tab, line feed, vertical tab, form feed and carriage return.
inline bool isSpaceChar(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }
inline bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// A bracketed character class: sorted, merged ranges, with a bit table for the first 256
// code units that already accounts for negation and case folding.
class CharClass {
 public:
  void addRange(char16_t from, char16_t to);
  void addChar(char16_t c) { addRange(c, c); }
  // \d \w \s and their complements.
  void addDigits(bool complement);
  void addWordChars(bool complement);
  void addSpaces(bool complement);
  void setNegated(bool negated) { negated_ = negated; }
  // Sorts and merges the ranges and builds the bit table; call once after the last add.
  void finish(bool ignoreCase);

  // Sets the bit of every unit the class contains.
  template <class Bits>
  void addTo(Bits& bits) const {
    for (unsigned c = 0; c < 256; ++c)
      if (contains(static_cast<char16_t>(c))) bits.set(c);
    if (ignoreCase_) {
      for (unsigned c = 256; c < 0x10000; ++c)
        if (slowContains(static_cast<char16_t>(c))) bits.set(c);
      return;
    }
    // Without case folding the class is its ranges, or the gaps between them.
    unsigned next = 0;
    for (const auto& r : ranges_) {
      if (negated_) {
        for (unsigned c = std::max(next, 256u); c < r.first; ++c) bits.set(c);
      } else {
        for (unsigned c = std::max<unsigned>(r.first, 256u); c <= r.second; ++c) bits.set(c);
      }
      next = r.second + 1u;
    }
    if (negated_)
      for (unsigned c = std::max(next, 256u); c < 0x10000; ++c) bits.set(c);
  }

  bool contains(char16_t c) const {
    if (c < 256) return (low_[c >> 6] >> (c & 63)) & 1;
    return slowContains(c);
  }

 private:
  bool rangesContain(char16_t c) const;
  bool slowContains(char16_t c) const;
  void addComplement(const std::vector<std::pair<char16_t, char16_t>>& sorted);

  std::vector<std::pair<char16_t, char16_t>> ranges_;
  bool negated_ = false;
  bool ignoreCase_ = false;
  std::array<std::uint64_t, 4> low_{};
};

}  // namespace varnock::regex
