#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/figures.h"

namespace varnock {
namespace {

// "\xA3\xA4" is ￥, also what ¥ becomes in GBK.

TEST(FigureReading, NumbersAsWrittenInCellsAndBoxes) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1234.56", 1234.56},
      {"1,234.56", 1234.56},
      {"1,234,567", 1234567},
      {"12,345,678.91", 12345678.91},
      {"999,999", 999999},
      {"1\xA3\xAC"
       "500",
       1500},  // full-width comma
      {"\xA3\xA4"
       "1234.56",
       1234.56},
      {"\xA3\xA4"
       "1,234.56",
       1234.56},
      {"\xA3\xA4"
       " 12",
       12},
      {"-\xA3\xA4"
       "5",
       -5},
      {"\xA3\xA4"
       "-5",
       -5},
      {"+7", 7},
      {"-1,500", -1500},
      {"  2500\r\n", 2500},  // a spreadsheet cell
      {"\xA1\xA1"
       "12\xA1\xA1",
       12},  // ideographic spaces around
      {"\xA3\xB1\xA3\xAC\xA3\xB2\xA3\xB3\xA3\xB4\xA3\xAE\xA3\xB5", 1234.5},  // full-width 1,234.5
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1,500e-3", 1.5},
      {"0", 0},
      {"9999999999999.99", 9999999999999.99},
  };
  for (const auto& c : cases) {
    const std::optional<double> value = readFigure(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(FigureReading, AnyOtherTextIsNoNumber) {
  const std::string cases[] = {
      "",
      "   ",
      "abc",
      "1 234",  // a blank is no group separator
      "1,23",   // groups are of three
      "1,2345",
      "1234,567",  // the first group has one to three figures
      ",123",
      "1,",
      "1,234.5,6",  // separators only before the point
      "12abc",
      "1.2.3",
      ".",
      "-",
      "\xA3\xA4",
      "$5",  // only the yuan sign
      "5\xA3\xA4",
      "--5",
      "-\xA3\xA4"
      "-5",
      "- 5",
      "1e",
      "1e+",
      "?1234.56",  // what ¥ was before it kept its GBK form
      "1.234,56",
      "\xD2\xBB",  // 一, a figure in words
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(readFigure(text).has_value()) << "[" << text << "]";
  }
}

}  // namespace
}  // namespace varnock
