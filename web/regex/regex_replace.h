// Expansion of a replacement template, shared by the UTF-16 engine and the GBK matcher. GBK
// text can be scanned byte by byte: the byte of '$' never occurs inside a double-byte
// character, so a '$' byte is always a dollar sign and the byte after it starts a character.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "web/regex/regex.h"

namespace varnock::regex {

// Hands emit the pieces of replacement with its $ sequences expanded for a match over subject:
// spans holds the whole match and then its groups, as indexes into subject. $nn names group nn
// when there are that many groups, else $n group n; a $ that starts no sequence is kept as it
// is.
template <class CharT, class Emit>
void expandReplacement(std::basic_string_view<CharT> subject, const Span* spans, int groups,
                       std::basic_string_view<CharT> replacement, Emit&& emit) {
  auto emitSpan = [&](const Span& span) {
    if (span.matched()) emit(subject.substr(span.start, span.end - span.start));
  };
  for (size_t i = 0; i < replacement.size(); ++i) {
    const CharT c = replacement[i];
    if (c != CharT('$') || i + 1 >= replacement.size()) {
      emit(replacement.substr(i, 1));
      continue;
    }
    const CharT next = replacement[i + 1];
    if (next == CharT('$')) {
      emit(replacement.substr(i, 1));
      ++i;
    } else if (next == CharT('&')) {
      emitSpan(spans[0]);
      ++i;
    } else if (next == CharT('`')) {
      emit(subject.substr(0, spans[0].start));
      ++i;
    } else if (next == CharT('\'')) {
      emit(subject.substr(spans[0].end));
      ++i;
    } else if (next >= CharT('0') && next <= CharT('9')) {
      const int one = next - CharT('0');
      const bool hasSecond = i + 2 < replacement.size() && replacement[i + 2] >= CharT('0') &&
                             replacement[i + 2] <= CharT('9');
      const int two = hasSecond ? one * 10 + (replacement[i + 2] - CharT('0')) : 0;
      if (hasSecond && two >= 1 && two <= groups) {
        emitSpan(spans[two]);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        emitSpan(spans[one]);
        i += 1;
      } else {
        emit(replacement.substr(i, 1));
      }
    } else {
      emit(replacement.substr(i, 1));
    }
  }
}

// The subject with every match replaced by the expansion of replacement. The length is worked
// out first, so a result longer than limit fails (false, out empty) without being built.
template <class CharT>
[[nodiscard]] bool replaceMatches(std::basic_string_view<CharT> subject, const MatchList& matches,
                                  std::basic_string_view<CharT> replacement, size_t limit,
                                  std::basic_string<CharT>& out) {
  out.clear();
  size_t length = 0;
  auto count = [&](std::basic_string_view<CharT> piece) {
    length = piece.size() > limit - std::min(limit, length) ? limit + 1 : length + piece.size();
  };
  auto forEachPiece = [&](auto&& emit) {
    std::ptrdiff_t copied = 0;
    for (size_t m = 0; m < matches.size(); ++m) {
      const Span* spans = matches.spans(m);
      emit(subject.substr(copied, spans[0].start - copied));
      expandReplacement<CharT>(subject, spans, matches.groupCount(), replacement, emit);
      copied = spans[0].end;
    }
    emit(subject.substr(copied));
  };
  forEachPiece(count);
  if (length > limit) return false;
  out.reserve(length);
  forEachPiece([&out](std::basic_string_view<CharT> piece) { out.append(piece); });
  return true;
}

}  // namespace varnock::regex
