#include "tools/pick/pick_values.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

constexpr PickSettings kMetres{true, false, 0};
constexpr PickSettings kSquareMetres{true, true, 0};
constexpr PickSettings kPlain{false, false, 0};
constexpr PickSettings kPlainSquareRadio{false, true, 0};

TEST(PickBox, AppendedTextForPickedTexts) {
  const struct {
    const char* picked;
    PickSettings settings;
    const char* appended;
  } cases[] = {
      {"2500", kMetres, "2.5+"},
      {"1234", kMetres, "1.23+"},
      {"1235", kMetres, "1.24+"},
      {"5", kMetres, "0.01+"},
      {"4", kMetres, "0+"},
      {"2500000", kSquareMetres, "2.5+"},
      {"123", kSquareMetres, "0+"},
      {"3.14159", kPlain, "3.14+"},
      {"0.125", kPlain, "0.13+"},
      {"-0.125", kPlain, "-0.13+"},
      // The single-precision value of 2.675 lies just below the half.
      {"2.675", kPlain, "2.67+"},
      {"0.1", kPlain, "0.1+"},
      {"1234567.891", kPlain, "1234567.88+"},
      {"123456789", kPlain, "123456792+"},
      {"123456789", kMetres, "123457+"},
      {"1234567890", kMetres, "1.23457e+006+"},
      {"123456789", kSquareMetres, "123.46+"},
      {"1234567890", kSquareMetres, "1234.57+"},
      {"-1500", kMetres, "-1.5+"},
      // The millimetre parse stops at the point.
      {"12.5", kMetres, "0.01+"},
      {"1234.9", kMetres, "1.23+"},
      {"2500\r\n", kMetres, "2.5+"},
      // Group separators and the currency sign are part of the figure.
      {"1,500", kMetres, "1.5+"},
      {"1,500", kPlain, "1500+"},
      {"1\xA3\xAC"
       "500",
       kMetres, "1.5+"},  // full-width comma
      {"\xA3\xA4"
       "1,234.56",
       kPlain, "1234.56+"},  // ￥
      {"1,500,000", kSquareMetres, "1.5+"},
      {"1e3", kMetres, "1+"},
      {"\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xB4", kMetres, "1.23+"},  // full-width 1234
      // With conversion off the radio buttons do not matter.
      {"2500", kPlainSquareRadio, "2500+"},
      {"2500", PickSettings{true, false, 3}, "2.5/"},
      {"2500", PickSettings{true, false, 1}, "2.5-"},
      {"2500", PickSettings{true, false, 2}, "2.5*"},
      {"", kMetres, ""},
      {"", kPlain, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickAppendText(c.picked, c.settings), c.appended)
        << "picked [" << c.picked << "] convert " << c.settings.convert << " square "
        << c.settings.squareMetres << " operator " << c.settings.operatorIndex;
  }
}

// A text that is no number, and a number beyond the single-precision range (which would print
// as "inf"), append nothing: the pick is refused, and the window says why.
TEST(PickBox, RefusedPicksAppendNothing) {
  const struct {
    const char* picked;
    PickSettings settings;
    PickRefusal refusal;
    const char* appended;
  } cases[] = {
      {"abc", kMetres, PickRefusal::NotANumber, ""},
      {"abc", kPlain, PickRefusal::NotANumber, ""},
      {"1 500", kMetres, PickRefusal::NotANumber, ""},
      {"1,50", kPlain, PickRefusal::NotANumber, ""},
      {"12mm", kMetres, PickRefusal::NotANumber, ""},
      {"\r\n", kMetres, PickRefusal::NotANumber, ""},  // an empty spreadsheet cell
      {"1e39", kPlain, PickRefusal::OutOfRange, ""},
      {"-1e39", kPlain, PickRefusal::OutOfRange, ""},
      {"3.5e38", kPlain, PickRefusal::OutOfRange, ""},
      {"99999999999999999999999999999999999999999", kPlain, PickRefusal::OutOfRange, ""},
      {"1e45", kMetres, PickRefusal::OutOfRange, ""},
      {"3.4e38", kPlain, PickRefusal::None, "3.399999952144e+038+"},
      // Converted, the same figures fit: no clamp to 32 bits makes another figure of them.
      {"1e39", kMetres, PickRefusal::None, "1e+036+"},
      {"99999999999999999999999999999999999999999", kMetres, PickRefusal::None, "1e+038+"},
      {"3000000000", kMetres, PickRefusal::None, "3e+006+"},
      {"", kPlain, PickRefusal::None, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickRefusal(c.picked, c.settings), c.refusal) << c.picked;
    EXPECT_EQ(pickAppendText(c.picked, c.settings), c.appended) << c.picked;
  }
  EXPECT_STREQ(pickRefusalText(PickRefusal::NotANumber), "不是数字");
  EXPECT_STREQ(pickRefusalText(PickRefusal::OutOfRange), "超出范围");
}

TEST(PickBox, BracketsCarryTheSelectedOperator) {
  const struct {
    int operatorIndex;
    const char* appended;
  } cases[] = {{0, "()+"}, {1, "()-"}, {2, "()*"}, {3, "()/"}};
  for (const auto& c : cases) {
    EXPECT_EQ(bracketAppendText(c.operatorIndex), c.appended);
  }
}

}  // namespace
}  // namespace varnock
