#include "web/fetch/extract_between.h"

namespace varnock {

namespace {

// "#引号" in GBK, spelt as bytes so that the library does not depend on the compiler's
// execution character set.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// Lets callers write markers that hold double quotes without escaping them.
Text unquoteMarker(std::string_view marker) { return replace(marker, kQuotePlaceholder, "\""); }

}  // namespace

Text extractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                    int startPosition, bool ignoreCase) {
  const Text start = unquoteMarker(startMarker);
  const Text end = unquoteMarker(endMarker);
  const int startAt = find(text, start, startPosition < 1 ? 1 : startPosition, ignoreCase);
  if (startAt < 0) {
    return {};
  }
  const int contentAt = startAt + length(start);
  const int endAt = find(text, end, contentAt, ignoreCase);
  if (endAt < 0) {
    return {};
  }
  return mid(text, contentAt, endAt - contentAt);
}

}  // namespace varnock
