#include "web/regex/regex_literal.h"

namespace varnock::regex {

int commonness(char16_t c) {
  if (c == u' ') return 100;
  if (c >= 0x80) return 5;
  if (c == u'e' || c == u't' || c == u'a' || c == u'o' || c == u'i' || c == u'n' || c == u's' ||
      c == u'r' || c == u'h' || c == u'l' || c == u'd' || c == u'c')
    return 60;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return 40;
  if (c >= u'0' && c <= u'9') return 35;
  if (c == u'<' || c == u'>' || c == u'"' || c == u'=' || c == u'/') return 30;
  return 20;
}

Literal makeLiteral(std::u16string_view text, bool ignoreCase) {
  Literal lit;
  for (char16_t c : text) {
    const char16_t f = ignoreCase ? foldCase(c) : c;
    lit.text.push_back(f);
    // Every folded letter that other units fold to has a lower-case partner.
    if (ignoreCase && lowerPartner(f) != f) lit.fold = true;
  }
  int best = 1 << 30;
  for (size_t k = 0; k < lit.text.size(); ++k) {
    const char16_t f = lit.text[k];
    const char16_t low = lit.fold ? lowerPartner(f) : f;
    // Beyond ASCII a folded letter may have a third form (micro sign and mu, final sigma).
    const bool twoForms = low == f || f < 128;
    lit.lower.push_back(low);
    lit.twoFormsEach = lit.twoFormsEach && twoForms;
    // Pages hold more lower-case letters than upper-case ones.
    const int score = commonness(low) + (twoForms ? 0 : 1000);
    if (score < best) {
      best = score;
      lit.pivot = static_cast<std::uint32_t>(k);
      lit.key = f;
      lit.other = low;
      lit.twoForms = twoForms;
    }
  }
  lit.keyLanes = Lanes(lit.key);
  lit.otherLanes = Lanes(lit.other);
  return lit;
}

}  // namespace varnock::regex
