// Marker extraction used to read fields out of pages.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// The text between the first start marker (searched from startPosition, 1-based, below 1
// counts as 1) and the next end marker after it; empty when either is missing. Inside a
// marker the sequence "#引号" stands for one double quote. Matches begin only at character
// boundaries of the GBK text, so a marker never matches inside a double-byte character.
[[nodiscard]] Text extractBetween(std::string_view text, std::string_view startMarker,
                                  std::string_view endMarker, int startPosition = 1,
                                  bool ignoreCase = false);

}  // namespace varnock
