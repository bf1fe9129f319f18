// Random patterns and subjects for differential tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnock::regex::testing {

// Patterns built at random from the dialect's pieces, over subjects of a small alphabet that
// avoids where the two dialects part (CR, the Unicode line separators, non-ASCII letters).
class PatternGenerator {
 public:
  explicit PatternGenerator(std::uint32_t seed) : state_(seed) {}

  std::u16string pattern() {
    groups_ = 0;
    return alternation(0);
  }
  std::u16string subject() { return text(u"abcAB1 \n_", 14); }
  // Literals joined by lazy runs of any character ("ab(.*?)A.+?b"), the shape of the program's
  // scraping patterns, over subjects with many line breaks and near misses.
  std::u16string chainPattern() {
    static const char16_t* const literals[] = {u"a",  u"b",   u"A",  u"ab",
                                               u"ba", u"aab", u" b", u"\\n"};
    static const char16_t* const runs[] = {u"(.*?)", u"(?:.*?)", u".*?", u"(.+?)", u".{2,}?"};
    std::u16string out = literals[next(8)];
    const int gaps = static_cast<int>(next(4));
    for (int k = 0; k < gaps; ++k) {
      out += runs[next(5)];
      out += literals[next(8)];
    }
    return out;
  }
  std::u16string chainSubject() { return text(u"aabbAB \nb", 24); }
  std::string flags() {
    std::string f;
    if (next(2)) f += 'g';
    if (next(3) == 0) f += 'i';
    if (next(3) == 0) f += 'm';
    return f;
  }

 private:
  // Fewer than longest units drawn from alphabet.
  std::u16string text(std::u16string_view alphabet, std::uint32_t longest) {
    std::u16string s;
    const std::uint32_t length = next(longest);
    for (std::uint32_t i = 0; i < length; ++i)
      s.push_back(alphabet[next(static_cast<std::uint32_t>(alphabet.size()))]);
    return s;
  }

  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

  std::u16string alternation(int depth) {
    std::u16string out = sequence(depth);
    while (next(5) == 0) {
      out.push_back(u'|');
      out += sequence(depth);
    }
    return out;
  }
  std::u16string sequence(int depth) {
    std::u16string out;
    const int items = 1 + static_cast<int>(next(4));
    for (int i = 0; i < items; ++i) out += item(depth);
    return out;
  }
  std::u16string item(int depth) {
    static const char16_t* const simple[] = {u"a",      u"b",   u"c",      u".",   u"[ab]", u"[^a]",
                                             u"[a-c1]", u"\\w", u"\\d",    u"\\s", u"\\W",  u" ",
                                             u"\\n",    u"A",   u"[^\\s]", u"\\1", u"\\2"};
    static const char16_t* const assertions[] = {u"\\b", u"\\B", u"^", u"$"};
    static const char16_t* const quantifiers[] = {u"*",   u"+",    u"?",   u"{1,2}",
                                                  u"{2}", u"{0,}", u"{1,}"};
    const std::uint32_t kind = next(depth < 3 ? 10 : 7);
    std::u16string atom;
    if (kind < 6) {
      atom = simple[next(17)];
    } else if (kind == 6) {
      return assertions[next(4)];
    } else {
      static const char16_t* const opens[] = {u"(", u"(", u"(?:", u"(?=", u"(?!"};
      const std::u16string open = opens[next(5)];
      if (open == u"(") ++groups_;
      atom = open;
      atom += alternation(depth + 1);
      atom.push_back(u')');
    }
    if (next(3) == 0) {
      atom += quantifiers[next(7)];
      if (next(3) == 0) atom += u"?";
    }
    return atom;
  }

  std::uint32_t state_;
  int groups_ = 0;
};

}  // namespace varnock::regex::testing
