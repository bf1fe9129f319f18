/*
 * Turns the list text into numbered rows with one regex search; the outcome tells a rejected
 * pattern from a text without records.
 */
#include "app/supporters_list.h"

#include "text/numbers.h"
#include "web/regex/regex_matcher.h"

namespace varnock {

SupporterRows supporterRows(const Text& listText) {
  SupporterRows result;
  RegexMatcher matcher;
  if (!matcher.search(kSupporterPattern, listText, false, false, true, true)) {
    result.outcome = SupportersOutcome::PatternRejected;
    return result;
  }
  const int count = matcher.matchCount();
  // The outcome keeps its default, NoRecord.
  if (count == 0) return result;
  result.outcome = SupportersOutcome::Rows;
  // Matches and groups count from 1; group g lands in column g because column 0 holds the number.
  for (int i = 1; i <= count; ++i) {
    std::array<Text, 7> row;
    row[0] = intToText(i);
    for (int g = 1; g <= 6; ++g) row[static_cast<std::size_t>(g)] = matcher.groupText(i, g);
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace varnock
