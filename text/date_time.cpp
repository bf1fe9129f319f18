#include "text/date_time.h"

#include <string>

namespace varnock {
namespace {

// The unit characters as GBK bytes, spelled out so that the text does not depend on the
// compiler's execution character set.
constexpr const char* kYear = "\xC4\xEA";    // 年
constexpr const char* kMonth = "\xD4\xC2";   // 月
constexpr const char* kDay = "\xC8\xD5";     // 日
constexpr const char* kHour = "\xCA\xB1";    // 时
constexpr const char* kMinute = "\xB7\xD6";  // 分
constexpr const char* kSecond = "\xC3\xEB";  // 秒

}  // namespace

Text dateTimeToText(const LocalDateTime& t) {
  Text out = std::to_string(t.year) + kYear + std::to_string(t.month) + kMonth +
             std::to_string(t.day) + kDay;
  if (t.second != 0) {
    out += std::to_string(t.hour) + kHour + std::to_string(t.minute) + kMinute +
           std::to_string(t.second) + kSecond;
  } else if (t.minute != 0) {
    out += std::to_string(t.hour) + kHour + std::to_string(t.minute) + kMinute;
  } else if (t.hour != 0) {
    out += std::to_string(t.hour) + kHour;
  }
  return out;
}

}  // namespace varnock
