// Expansion of a replacement template, shared by the UTF-16 engine and the GBK matcher. GBK
// text can be scanned byte by byte: the byte of '$' never occurs inside a double-byte
// character, so a '$' byte is always a dollar sign and the byte after it starts a character.
#pragma once

#include <algorithm>
#include <string>
#include <vector>
#include <string_view>

#include "web/regex/regex.h"

namespace varnock::regex {

// Appends replacement to out with its $ sequences expanded for match m over subject, whose
// spans are indexes into subject. $nn names group nn when there are that many groups, else $n
// group n; a $ that starts no sequence is kept as it is. False, with out left part-written,
// when out would grow beyond limit.
template <class CharT>
[[nodiscard]] bool appendExpansion(std::basic_string<CharT>& out,
                                   std::basic_string_view<CharT> subject, const Match& m,
                                   std::basic_string_view<CharT> replacement, size_t limit) {
  const int groups = static_cast<int>(m.spans.size()) - 1;
  bool fits = true;
  auto append = [&](std::basic_string_view<CharT> piece) {
    if (!fits || piece.size() > limit - std::min(limit, out.size())) {
      fits = false;
      return;
    }
    out.append(piece);
  };
  auto appendSpan = [&](const Span& span) {
    if (span.matched()) append(subject.substr(span.start, span.end - span.start));
  };
  for (size_t i = 0; i < replacement.size() && fits; ++i) {
    const CharT c = replacement[i];
    if (c != CharT('$') || i + 1 >= replacement.size()) {
      append(replacement.substr(i, 1));
      continue;
    }
    const CharT next = replacement[i + 1];
    if (next == CharT('$')) {
      append(replacement.substr(i, 1));
      ++i;
    } else if (next == CharT('&')) {
      appendSpan(m.spans[0]);
      ++i;
    } else if (next == CharT('`')) {
      append(subject.substr(0, m.spans[0].start));
      ++i;
    } else if (next == CharT('\'')) {
      append(subject.substr(m.spans[0].end));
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
        append(replacement.substr(i, 1));
      }
    } else {
      append(replacement.substr(i, 1));
    }
  }
  return fits;
}

// The subject with every match replaced by the expansion of replacement; false, with out
// empty, when the result would be longer than limit.
template <class CharT>
[[nodiscard]] bool replaceMatches(std::basic_string_view<CharT> subject,
                                  const std::vector<Match>& matches,
                                  std::basic_string_view<CharT> replacement, size_t limit,
                                  std::basic_string<CharT>& out) {
  out.clear();
  std::ptrdiff_t copied = 0;
  auto fail = [&out] {
    out.clear();
    out.shrink_to_fit();
    return false;
  };
  for (const Match& m : matches) {
    const size_t gap = static_cast<size_t>(m.spans[0].start - copied);
    if (gap > limit - std::min(limit, out.size())) return fail();
    out.append(subject.substr(copied, gap));
    if (!appendExpansion<CharT>(out, subject, m, replacement, limit)) return fail();
    copied = m.spans[0].end;
  }
  const std::basic_string_view<CharT> tail = subject.substr(copied);
  if (tail.size() > limit - std::min(limit, out.size())) return fail();
  out.append(tail);
  return true;
}

}  // namespace varnock::regex
