#include "tools/amount/amount_words.h"

#include "text/figures.h"
#include "text/text.h"

#include <cmath>
#include <cstdint>

namespace varnock {
namespace {

constexpr const char* kDigits[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
// Units of the positions from tens of yuan (position 3) up to 10^12 yuan (position 14).
constexpr const char* kPositionUnits[12] = {"拾", "佰", "仟", "万", "拾", "佰",
                                            "仟", "亿", "拾", "佰", "仟", "万"};
constexpr std::int64_t kLargestFen = 999999999999999;

enum class ZeroMark { None, Digit, Zero };

}  // namespace

std::string amountInWords(double amount) {
  // NaN compares false with everything: it is not a number, so it is nothing.
  if (std::isnan(amount)) {
    return "零";
  }
  const bool negative = amount < 0;
  const double scaled = std::fabs(amount) * 100.0 + 1e-12;
  // Checked in double first: converting a value beyond 64 bits would be undefined.
  if (scaled >= 1e15) {
    return "溢出";
  }
  const double whole = std::floor(scaled);
  std::int64_t fen = static_cast<std::int64_t>(whole);
  if (scaled - whole >= 0.5) {
    ++fen;
  }
  if (fen > kLargestFen) {
    return "溢出";
  }
  if (fen == 0) {
    return "零";
  }

  // Built from the last character backwards, lowest digit first.
  std::string result = (fen % 10 == 0) ? "整" : "";
  ZeroMark zeroMark = ZeroMark::None;
  bool yuanWritten = false;
  bool groupUnitWritten = false;
  std::int64_t rest = fen;
  for (int position = 0; rest != 0; ++position, rest /= 10) {
    if (position == 6 || position == 10) {
      groupUnitWritten = false;
    }
    const int digit = static_cast<int>(rest % 10);
    if (digit == 0) {
      if (zeroMark == ZeroMark::Digit) {
        result.insert(0, "零");
        zeroMark = ZeroMark::Zero;
      }
      continue;
    }
    zeroMark = ZeroMark::Digit;
    if (position == 0) {
      result.insert(0, "分");
    } else if (position == 1) {
      result.insert(0, "角");
    } else {
      if (!yuanWritten) {
        result.insert(0, "元");
        yuanWritten = true;
      }
      if (!groupUnitWritten && position >= 6) {
        // Positions 6 and 10 carry their group unit as their own unit.
        if (position >= 7 && position <= 9) {
          result.insert(0, "万");
        } else if (position >= 11) {
          result.insert(0, "亿");
        }
        groupUnitWritten = true;
      }
      if (position >= 3) {
        result.insert(0, kPositionUnits[position - 3]);
      }
    }
    result.insert(0, kDigits[digit]);
  }
  if (negative) {
    result.insert(0, "负");
  }
  return result;
}

std::optional<std::string> typedAmountInWords(std::string_view typed) {
  if (trim(typed).empty()) return amountInWords(0);
  const std::optional<double> amount = readFigure(typed);
  if (!amount) return std::nullopt;
  return amountInWords(*amount);
}

}  // namespace varnock
