#include "tools/calc/running_result.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/calc/whole_number.h"
#include "tools/pick/pick_values.h"

namespace varnock {
namespace {

TEST(RunningResult, ExactDecimalValues) {
  const struct {
    const char* expression;
    const char* shown;
  } cases[] = {
      {"0.1+0.2", "= 0.3"},
      {"12.34", "= 12.34"},
      {"1.5+1.5", "= 3"},
      {"2.5*4", "= 10"},
      {"10-12.5", "= -2.5"},
      {"1/3", "= 0.3333333333"},
      {"2/3", "= 0.6666666667"},
      {"-2/3", "= -0.6666666667"},
      // Exact until written: no third ever lost on the way.
      {"1/3*3", "= 1"},
      {"1/3+1/3+1/3", "= 1"},
      {"(1+2)*3", "= 9"},
      {"1+2*3", "= 7"},
      {"8/4/2", "= 1"},
      {"10-4-3", "= 3"},
      {"-(2+3)", "= -5"},
      {"2*-3", "= -6"},
      {"2.5+-0.13", "= 2.37"},
      {"--2", "= 2"},
      {"+2", "= 2"},
      {"0.1*0.2", "= 0.02"},
      {"0.00000000004", "= 0"},
      {"0.00000000005", "= 0.0000000001"},
      {"-0.00000000004", "= 0"},
      {"2-2", "= 0"},
      {"-0", "= 0"},
      {"1.23457e+006", "= 1234570"},
      {"1e-005*3", "= 0.00003"},
      {"3.4e38/1e38", "= 3.4"},
      {"123456789012345678901234567890*10", "= 1234567890123456789012345678900"},
      {".5+5.", "= 5.5"},
      {"007", "= 7"},
      // The way an estimator writes it: blanks, line breaks, remarks, × ÷ and full-width forms.
      {" 2.5 + 3 \r\n* 2 ", "= 8.5"},
      {"2.5[墙长]*3[高]", "= 7.5"},
      {"[说明]1+1", "= 2"},
      {"2×3÷4", "= 1.5"},
      {"（1＋2）×３", "= 9"},
      {"５－２", "= 3"},
      {"2.5[僝]*2", "= 5"},  // the second byte of 僝 (GBK 83 5D) is "]"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runningResultText(c.expression), c.shown) << c.expression;
  }
}

// Anything not complete, not valid or not a figure shows nothing at all.
TEST(RunningResult, NothingForWhatIsNoValue) {
  const char* const cases[] = {
      "",           "   ",  "2+",      "2*",    "(2",   "2)",      "()",     "2 3",   "abc",
      "2+abc",      "1/0",  "1/(2-2)", "1/0.0", "2..5", "1e",      "1e+",    "[备注", "2[备注",
      "{参数一}*2", "2**3", "*2",      "2=3",   ".",    "1,500+1", "2.5[僝", "1e999",
  };
  for (const char* expression : cases) {
    EXPECT_EQ(runningResultText(expression), "") << expression;
  }
}

// Beyond the bounds there is no value rather than a slow or wrong one.
TEST(RunningResult, FiguresBeyondTheBoundsShowNothing) {
  const std::string longFigure(kRunningResultDigits + 1, '9');
  EXPECT_EQ(runningResultText(longFigure), "");
  EXPECT_EQ(runningResultText(std::string(kRunningResultDigits, '9') + "*10"), "");
  EXPECT_EQ(runningResultText(std::string(1000, '(') + "1" + std::string(1000, ')')), "");
  EXPECT_EQ(runningResultText(std::string(20, '(') + "1" + std::string(20, ')')), "= 1");
}

TEST(RunningResult, WholeNumberArithmetic) {
  const WholeNumber a = WholeNumber::fromDigits("98765432109876543210");
  const WholeNumber b = WholeNumber::fromDigits("123456789");
  EXPECT_EQ((a * b).toDigits(), "12193263112482853211126352690");
  EXPECT_EQ((a - b).toDigits(), "98765432109753086421");
  EXPECT_EQ((a + b).toDigits(), "98765432109999999999");
  WholeNumber quotient;
  WholeNumber remainder;
  divide(a, b, quotient, remainder);
  EXPECT_EQ(quotient.toDigits(), "800000007370");
  EXPECT_EQ(remainder.toDigits(), "8280");
  EXPECT_EQ(gcd(WholeNumber(84), WholeNumber(36)).toDigits(), "12");
  EXPECT_EQ((WholeNumber(999) * WholeNumber(999)).toDigits(), "998001");
  EXPECT_EQ(WholeNumber::fromDigits("000").toDigits(), "0");
}

// The pick box's expression ends in the operator its last pick appended.
TEST(RunningResult, PickBoxLeavesTheLastOperatorOut) {
  const struct {
    const char* expression;
    const char* shown;
  } cases[] = {
      {"1.5+1.5+", "= 3"},   {"2.5+2.5/", "= 5"},   {"2.5+2.5/3.14/", "= 3.2961783439"},
      {"()+", ""},           {"2.5+()+", ""},       {"", ""},
      {"1.5+\r\n", "= 1.5"}, {"2.5*[墙]", "= 2.5"}, {"2.5++", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickRunningResultText(c.expression), c.shown) << c.expression;
  }
}

}  // namespace
}  // namespace varnock
