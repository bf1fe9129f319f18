/*
 * Holds the case tables behind foldCase and lowerPartner and the slow half of a character class. A
 * class gathers ranges in any order, and finish then turns them into sorted, disjoint ranges and a
 * bit table for the low 256 units. The bit table has negation and case folding baked in, so
 * setNegated and every add must come before finish.
 */
#include "web/regex/regex_chars.h"

#include <algorithm>

namespace varnock::regex {
namespace {

// upper maps a unit to its folded form and lower maps a folded unit back to one partner; a unit
// without a partner maps to itself. Several units may share one upper form, so lower is not a full
// inverse: 0xB5 and 0x3BC both fold to 0x39C, whose partner is 0x3BC.
struct CaseTables {
  char16_t upper[0x10000];
  char16_t lower[0x10000];

  CaseTables() {
    for (unsigned c = 0; c < 0x10000; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
    auto set = [this](unsigned small, unsigned big) { upper[small] = static_cast<char16_t>(big); };
    for (unsigned c = 'a'; c <= 'z'; ++c) set(c, c - 32);
    set(0xB5, 0x39C);
    for (unsigned c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) set(c, c - 32);
    set(0xFF, 0x178);
    // Latin Extended-A: pairs of upper then lower, except the two stretches where the
    // lower-case letter comes second in odd/even order, and the letters without a
    // one-letter partner (0x130, 0x131, 0x138, 0x149, 0x17F).
    for (unsigned c = 0x100; c <= 0x12F; c += 2) set(c + 1, c);
    for (unsigned c = 0x132; c <= 0x137; c += 2) set(c + 1, c);
    for (unsigned c = 0x139; c <= 0x148; c += 2) set(c + 1, c);
    for (unsigned c = 0x14A; c <= 0x177; c += 2) set(c + 1, c);
    for (unsigned c = 0x179; c <= 0x17E; c += 2) set(c + 1, c);
    // Greek.
    set(0x3AC, 0x386);
    for (unsigned c = 0x3AD; c <= 0x3AF; ++c) set(c, c - 37);
    // 0x3C2 is left out because it shares the capital 0x3A3 with 0x3C3 instead of lying 32 above
    // its own.
    for (unsigned c = 0x3B1; c <= 0x3CB; ++c)
      if (c != 0x3C2) set(c, c - 32);
    set(0x3C2, 0x3A3);
    set(0x3CC, 0x38C);
    set(0x3CD, 0x38E);
    set(0x3CE, 0x38F);
    // Cyrillic.
    for (unsigned c = 0x430; c <= 0x44F; ++c) set(c, c - 32);
    for (unsigned c = 0x450; c <= 0x45F; ++c) set(c, c - 80);
    // Full-width Latin.
    for (unsigned c = 0xFF41; c <= 0xFF5A; ++c) set(c, c - 32);
    // Later letters win, so that the ordinary lower-case form (sigma, mu) is the partner.
    for (unsigned c = 0; c < 0x10000; ++c)
      if (upper[c] != c) lower[upper[c]] = static_cast<char16_t>(c);
  }
};

const CaseTables& caseTables() {
  static const CaseTables* tables = new CaseTables();  // lives for the whole process
  return *tables;
}

}  // namespace

char16_t foldCaseTable(char16_t c) { return caseTables().upper[c]; }

char16_t lowerPartnerTable(char16_t c) { return caseTables().lower[c]; }

void CharClass::addRange(char16_t from, char16_t to) { ranges_.emplace_back(from, to); }

// Adds the gaps between the given ranges, which must be sorted and disjoint. For 0-9 that is 0 to
// 0x2F and 0x3A to 0xFFFF. next is wider than a unit, so a range ending at 0xFFFF leaves 0x10000
// and no last gap.
void CharClass::addComplement(const std::vector<std::pair<char16_t, char16_t>>& sorted) {
  unsigned next = 0;
  for (const auto& r : sorted) {
    if (r.first > next) addRange(static_cast<char16_t>(next), static_cast<char16_t>(r.first - 1));
    next = r.second + 1u;
  }
  if (next <= 0xFFFF) addRange(static_cast<char16_t>(next), 0xFFFF);
}

void CharClass::addDigits(bool complement) {
  if (complement)
    addComplement({{u'0', u'9'}});
  else
    addRange(u'0', u'9');
}

void CharClass::addWordChars(bool complement) {
  // Kept in code order, as addComplement needs.
  const std::vector<std::pair<char16_t, char16_t>> word = {
      {u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
  if (complement) {
    addComplement(word);
  } else {
    for (const auto& r : word) addRange(r.first, r.second);
  }
}

void CharClass::addSpaces(bool complement) {
  const std::vector<std::pair<char16_t, char16_t>> space = {{0x09, 0x0D}, {u' ', u' '}};
  if (complement) {
    addComplement(space);
  } else {
    for (const auto& r : space) addRange(r.first, r.second);
  }
}

void CharClass::finish(bool ignoreCase) {
  ignoreCase_ = ignoreCase;
  std::sort(ranges_.begin(), ranges_.end());
  std::vector<std::pair<char16_t, char16_t>> merged;
  for (const auto& r : ranges_) {
    // Adjacent ranges join as well as overlapping ones: a-c and d-f become a-f.
    if (!merged.empty() && static_cast<unsigned>(r.first) <= merged.back().second + 1u) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  ranges_ = std::move(merged);
  // Built last, since slowContains reads the merged ranges and both flags.
  low_ = {};
  for (unsigned c = 0; c < 256; ++c)
    if (slowContains(static_cast<char16_t>(c))) low_[c >> 6] |= std::uint64_t{1} << (c & 63);
}

bool CharClass::rangesContain(char16_t c) const {
  // Finds the first range that starts after c; as ranges are disjoint, only the one before it can
  // hold c.
  auto it = std::upper_bound(
      ranges_.begin(), ranges_.end(), c,
      [](char16_t v, const std::pair<char16_t, char16_t>& r) { return v < r.first; });
  if (it == ranges_.begin()) return false;
  --it;
  return c <= it->second;
}

bool CharClass::slowContains(char16_t c) const {
  bool in = rangesContain(c);
  if (!in && ignoreCase_) {
    const char16_t up = foldCase(c);
    in = (up != c && rangesContain(up));
    if (!in) {
      const char16_t low = lowerPartner(up);
      in = (low != c && rangesContain(low));
    }
  }
  // Negation comes after all case forms are tried, so a negated class of a also rejects A when
  // case is ignored.
  return in != negated_;
}

}  // namespace varnock::regex
