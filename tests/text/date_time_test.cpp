/*
 * Checks that dateTimeToText drops zero units from the end of the time but keeps a zero before a
 * later non-zero unit: 9:00:12 still shows 0 minutes, and midnight leaves the date alone.
 */
#include <gtest/gtest.h>

#include "text/date_time.h"

namespace varnock {
namespace {

TEST(DateTimeText, TimeIsCutAfterTheLastNonZeroUnit) {
  struct Case {
    LocalDateTime t;
    const char* expected;
  } cases[] = {
      {{2024, 3, 5, 9, 7, 12}, "2024年3月5日9时7分12秒"},
      {{2024, 3, 5, 9, 7, 0}, "2024年3月5日9时7分"},
      {{2024, 3, 5, 9, 0, 0}, "2024年3月5日9时"},
      {{2024, 3, 5, 0, 0, 0}, "2024年3月5日"},
      {{2024, 3, 5, 9, 0, 12}, "2024年3月5日9时0分12秒"},
      {{2024, 12, 31, 0, 5, 0}, "2024年12月31日0时5分"},
  };
  for (const Case& c : cases) EXPECT_EQ(dateTimeToText(c.t), c.expected);
}

}  // namespace
}  // namespace varnock
