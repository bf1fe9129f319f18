/*
 * Pins down how text becomes numbers and numbers become text, in tables of input and exact
 * expected result. Parsing folds full-width characters first and then reads the longest numeric
 * prefix, giving 0 when there is none. Printing and rounding take ties away from zero, while
 * parsing to the nearest double or float takes them to even. The last test runs parsing, rounding
 * and printing as one chain.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "text/numbers.h"

namespace varnock {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Values out of range clamp instead of wrapping: 2147483648, one past INT_MAX, still gives
// INT_MAX. A sign must touch its digits, so "- 5" is 0, and an ideographic space counts as a
// leading blank because folding comes first.
TEST(NumberParsing, ToIntFoldsFullWidthThenReadsLikeAtoi) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"１２", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  -42", -42},
      {"\t\n+7", 7},
      {"　３", 3},   // ideographic space, full-width digit
      {"－５", -5},  // full-width minus
      {"- 5", 0},
      {"3.9", 3},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"０１２３４５６７８９", 123456789},
  };
  for (const Case& c : cases) EXPECT_EQ(toInt(c.text), c.expected) << c.text;
}

TEST(NumberParsing, FullWidthFoldingTable) {
  EXPECT_EQ(foldFullWidth("ＡＺａｚ！～"), "AZaz!~");
  // Two different pairs both fold to '*', so the original cannot be recovered from folded text.
  EXPECT_EQ(foldFullWidth("\xA1\xA1\xA1\xAB\xA1\xEE\xA1\xEF"), " ~**");
  EXPECT_EQ(foldFullWidth("工程１"), "工程1");
}

// An exponent without digits is ignored, so "1e+" is 1, and "0x10" stops at the x and gives 0. A
// zero mantissa stays 0 whatever its exponent, while 1e400 overflows to infinity.
TEST(NumberParsing, ToDoubleReadsLikeAtofOnEveryRuntime) {
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"3.14", 3.14},
      {"0.1", 0.1},
      {"１．５", 1.5},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"2.5e1x", 25.0},
      {"  +2.5E+1", 25.0},
      {"-0.25mm", -0.25},
      {"abc", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"0x10", 0.0},
      {"inf", 0.0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"0.000e999999", 0.0},
      {"１ｅ２", 100.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.30000000000000004", 0.30000000000000004},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9e-324", 4.9e-324},                    // the smallest subnormal is kept, not taken for 0
      {"2.4703282292062328e-324", 4.9e-324},     // just above half of it rounds up
      {"9007199254740993", 9007199254740992.0},  // a tie between doubles goes to the even one
  };
  // Exact comparison, with no tolerance: an error in the last bit fails. It does not tell 0.0 from
  // -0.0.
  for (const Case& c : cases) EXPECT_EQ(toDouble(c.text), c.expected) << c.text;
}

TEST(NumberParsing, ToFloatRoundsToSinglePrecision) {
  struct Case {
    std::string text;
    float expected;
  } cases[] = {
      {"0.1", 0.1f},
      {"１．５", 1.5f},
      {"3.4028235e38", FLT_MAX},
      {"3.4028236e38", std::numeric_limits<float>::infinity()},
      {"16777217", 16777216.0f},
      {"x", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(toFloat(c.text), c.expected) << c.text;
}

// Converting an out-of-range double or a NaN to int is undefined in C++, so these inputs need
// their own results: the nearest limit, and 0 for NaN.
TEST(NumberConversion, ToIntOfNumberTruncatesAndClamps) {
  struct Case {
    double number;
    int expected;
  } cases[] = {
      {2.9, 2}, {-2.9, -2}, {0.0, 0}, {1e20, INT_MAX}, {-1e20, INT_MIN}, {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(toInt(c.number), c.expected) << c.number;
}

// A gap of 1e-13 below 3 carries up to 3, but a gap of 1e-9 does not. The carry is not symmetric:
// -2.0000000000001 is just as close below -2 and still goes down to -3.
TEST(NumberConversion, FloorToIntCarriesNearlyWholeFractions) {
  struct Case {
    double x;
    int expected;
  } cases[] = {
      {2.9999999999999, 3},   {2.999999999, 2}, {2.5, 2}, {-2.5, -3},      {-2.9999999999999, -3},
      {-2.0000000000001, -3}, {-0.5, -1},       {5.0, 5}, {1e20, INT_MAX}, {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(floorToInt(c.x), c.expected) << c.x;
}

TEST(NumberPrinting, IntToText) {
  EXPECT_EQ(intToText(0), "0");
  EXPECT_EQ(intToText(-15), "-15");
  // INT_MIN has no positive counterpart in int, so negating it before printing would overflow.
  EXPECT_EQ(intToText(INT_MIN), "-2147483648");
  EXPECT_EQ(intToText(INT_MAX), "2147483647");
}

// Notation is chosen after rounding to six digits: 999999.5 becomes 1000000, which needs seven,
// and so prints as 1e+006. Below 0.0001 the exponent form is used too. Exponents have at least
// three digits, and negative zero loses its sign.
TEST(NumberPrinting, FloatToTextSixDigitsHalfAwayFromZero) {
  struct Case {
    float x;
    const char* expected;
  } cases[] = {
      {0.1f, "0.1"},
      {2.5f, "2.5"},
      {3.0f, "3"},
      {-2.5f, "-2.5"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {100.0f, "100"},
      {12.345f, "12.345"},
      {123456.0f, "123456"},
      {1234567.0f, "1.23457e+006"},
      {1234565.0f, "1.23457e+006"},  // an exact tie goes away from zero
      {0.001953125f, "0.00195313"},  // 2^-9, an exact tie at the sixth digit
      {-0.001953125f, "-0.00195313"},
      {999999.5f, "1e+006"},  // rounding carries into a new digit
      {1e6f, "1e+006"},
      {0.00001f, "1e-005"},
      {0.0001f, "0.0001"},
      {0.000123456f, "0.000123456"},
      {1e30f, "1e+030"},
      {1.5e-40f, "1.50001e-040"},  // subnormal: its binary value is 1.500006...e-40
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(floatToText(c.x), c.expected) << c.expected;
}

// 1234567890123 has thirteen digits and prints in full; one digit more switches to the exponent
// form. 9.99999999999999 has more nines than fit, so it carries to 10.
TEST(NumberPrinting, DoubleToTextThirteenDigits) {
  struct Case {
    double x;
    const char* expected;
  } cases[] = {
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {100.0, "100"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {1e15, "1e+015"},
      {1e-5, "1e-005"},
      {0.0001, "0.0001"},
      {0.00001234, "1.234e-005"},
      {1e100, "1e+100"},
      {1.5e300, "1.5e+300"},
      {-1.25e-300, "-1.25e-300"},
      {9.999999999999e-5, "9.999999999999e-005"},
      {9.99999999999999, "10"},
  };
  for (const Case& c : cases) EXPECT_EQ(doubleToText(c.x), c.expected) << c.expected;
}

// Rounding follows the decimal value, not the binary one: the double 1.005 lies slightly below
// 1.005 and still gives 1.01. Negative digits round left of the point, so 1250 at -2 is 1300. With
// 400 digits a plain power of ten would overflow, yet 7 must stay 7.
TEST(NumberRounding, HalfAwayFromZeroAtGivenDigits) {
  struct Case {
    double x;
    int digits;
    double expected;
  } cases[] = {
      {2.345, 2, 2.35},        {-2.345, 2, -2.35}, {1234.0, -2, 1200.0}, {1250.0, -2, 1300.0},
      {-1250.0, -2, -1300.0},  {0.5, 0, 1.0},      {-0.5, 0, -1.0},      {2.5, 0, 3.0},
      {1.005, 2, 1.01},        {0.0, 2, 0.0},      {123.456, -5, 0.0},   {1e300, 2, 1e300},
      {1.23456789, 4, 1.2346}, {7.0, 400, 7.0},    {7.0, -400, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(varnock::round(c.x, c.digits), c.expected) << c.x << " to " << c.digits;
  }
  // A value that rounds to nothing is a plain zero, never a negative zero.
  EXPECT_FALSE(std::signbit(varnock::round(-0.0001, 2)));
  // EXPECT_EQ treats 0.0 and -0.0 as equal, so only the sign bit can show this.
  EXPECT_FALSE(std::signbit(varnock::round(-0.0, 2)));
}

// The result is compared as the call returns it, never stored first. In x87 code it comes back
// in an 80-bit register: 2.345 rounded to 2 digits is then 2.35 plus bits a double cannot hold,
// and differs from the double 2.35.
TEST(NumberRounding, ResultIsTheDoubleItPrintsAs) {
  struct Case {
    double x;
    int digits;
    double expected;
  } cases[] = {{2.345, 2, 2.35}, {1.005, 2, 1.01}, {-0.285, 2, -0.29}, {1.15, 1, 1.2}};
  for (const Case& c : cases) {
    // EXPECT_EQ takes its arguments by reference, which would store the result as a double and
    // hide any extra bits; the comparison must stay inside the expression.
    EXPECT_TRUE(varnock::round(c.x, c.digits) == c.expected) << c.x << " to " << c.digits;
  }
}

TEST(NumberRounding, PickBoxChainPrintsMetres) {
  // Millimetres read from a drawing, divided to metres, rounded and printed.
  struct Case {
    const char* picked;
    double divisor;
    int digits;
    const char* expected;
  } cases[] = {
      {"２３４５", 1000.0, 3, "2.345"},
      {"1234.5", 1000.0, 2, "1.23"},
      {"12345678", 1000000.0, 2, "12.35"},
  };
  for (const Case& c : cases) {
    // 1234.5 / 1000 = 1.2345 rounds down to 1.23, and 12345678 / 1000000 = 12.345678 rounds up to
    // 12.35.
    EXPECT_EQ(doubleToText(varnock::round(toDouble(c.picked) / c.divisor, c.digits)), c.expected);
  }
}

}  // namespace
}  // namespace varnock
