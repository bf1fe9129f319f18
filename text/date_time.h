// Local date and time as the program writes it into texts and file names.
#pragma once

#include "text/text.h"

namespace varnock {

struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "2024年3月5日9时7分12秒"; the time is cut after the last unit that is not zero
// ("2024年3月5日9时7分", "2024年3月5日9时", "2024年3月5日" at midnight).
[[nodiscard]] Text dateTimeToText(const LocalDateTime& t);

}  // namespace varnock
