#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace varnock {

// The value of an expression of figures as an estimator writes it (GBK): + - * / and × ÷,
// full-width forms too (－ （ ）), parentheses, a sign before a figure or a bracket, figures
// with a decimal part and an optional exponent ("1.23457e+006"), blanks and line breaks
// anywhere, and remarks in square brackets ("2.5[墙长]"), which count for nothing.
//
// The arithmetic is exact on the figures as written (0.1+0.2 is 0.3, 1/3*3 is 1); only the
// written result is rounded: half away from zero to kRunningResultPlaces decimals, trailing
// zeros and a bare point dropped ("0.3", "3.3333333333", "12", never "-0").
//
// Nothing for an expression that is not complete or not valid ("2+", "(2", "2 3", "abc"), for
// a division by zero, and for figures beyond kRunningResultDigits digits, so that what is
// shown is never a wrong figure.
constexpr int kRunningResultPlaces = 10;
constexpr int kRunningResultDigits = 200;
//
// With LeftOut, one operator at the very end (blanks and remarks after it allowed) is left out:
// "1.5+1.5+" is 3.
enum class TrailingOperator { Incomplete, LeftOut };
[[nodiscard]] std::optional<std::string> expressionValue(
    std::string_view expression, TrailingOperator trailing = TrailingOperator::Incomplete);

// What the label beside the expression shows: "= " and the value, or empty text.
[[nodiscard]] std::string runningResultText(
    std::string_view expression, TrailingOperator trailing = TrailingOperator::Incomplete);

}  // namespace varnock
