// The supporters list as rows of the acknowledgements window: each record of the service's
// list ("ASD" name "A" account "A" amount "A" method "A" time "A" postscript "ASD") becomes
// one row, numbered from 1 in the order of the text.
#pragma once

#include <array>
#include <vector>

#include "text/text.h"

namespace varnock {

// The pattern and options the list is read with: case ignored, multi-line off, global on.
inline constexpr const char* kSupporterPattern = "ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A(.*?)ASD";

enum class SupportersOutcome { Rows, PatternRejected, NoRecord };

struct SupporterRows {
  SupportersOutcome outcome = SupportersOutcome::NoRecord;
  // Columns: number, name, account, amount, method, time, postscript.
  std::vector<std::array<Text, 7>> rows;
};

[[nodiscard]] SupporterRows supporterRows(const Text& listText);

}  // namespace varnock
