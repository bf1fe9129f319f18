#include "web/fetch/extract_between.h"

namespace varnock {

namespace {

// Lets callers write markers that hold double quotes without escaping them.
Text unquoteMarker(std::string_view marker) { return replace(marker, "#引号", "\""); }

}  // namespace

Text extractBetween(std::string_view text, std::string_view startMarker,
                    std::string_view endMarker, int startPosition, bool ignoreCase) {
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
