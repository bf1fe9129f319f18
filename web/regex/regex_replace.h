// Expansion of a replacement template, shared by the UTF-16 engine and the GBK matcher. GBK
// text can be scanned byte by byte: the byte of '$' never occurs inside a double-byte
// character, so a '$' byte is always a dollar sign and the byte after it starts a character.
#pragma once

#include <string>
#include <string_view>

#include "web/regex/regex.h"

namespace varnock::regex {

// Appends replacement to out with its $ sequences expanded for match m over subject, whose
// spans are indexes into subject. $nn names group nn when there are that many groups, else $n
// group n; a $ that starts no sequence is kept as it is.
template <class CharT>
void appendExpansion(std::basic_string<CharT>& out, std::basic_string_view<CharT> subject,
                     const Match& m, std::basic_string_view<CharT> replacement) {
  const int groups = static_cast<int>(m.spans.size()) - 1;
  auto appendSpan = [&](const Span& span) {
    if (span.matched()) out.append(subject.substr(span.start, span.end - span.start));
  };
  for (size_t i = 0; i < replacement.size(); ++i) {
    const CharT c = replacement[i];
    if (c != CharT('$') || i + 1 >= replacement.size()) {
      out.push_back(c);
      continue;
    }
    const CharT next = replacement[i + 1];
    if (next == CharT('$')) {
      out.push_back(CharT('$'));
      ++i;
    } else if (next == CharT('&')) {
      appendSpan(m.spans[0]);
      ++i;
    } else if (next == CharT('`')) {
      out.append(subject.substr(0, m.spans[0].start));
      ++i;
    } else if (next == CharT('\'')) {
      out.append(subject.substr(m.spans[0].end));
      ++i;
    } else if (next >= CharT('0') && next <= CharT('9')) {
      const int one = next - CharT('0');
      const bool hasSecond = i + 2 < replacement.size() && replacement[i + 2] >= CharT('0') &&
                             replacement[i + 2] <= CharT('9');
      const int two = hasSecond ? one * 10 + (replacement[i + 2] - CharT('0')) : 0;
      if (hasSecond && two >= 1 && two <= groups) {
        appendSpan(m.spans[two]);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        appendSpan(m.spans[one]);
        i += 1;
      } else {
        out.push_back(c);
      }
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace varnock::regex
