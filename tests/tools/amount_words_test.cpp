#include "tools/amount/amount_words.h"

#include <gtest/gtest.h>

#include <limits>

#include "text/numbers.h"

namespace varnock {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

// The window reads the input in double precision: every digit of the amount typed is kept.
TEST(AmountInWords, TypedAmountsKeepEveryDigit) {
  const Case cases[] = {
      {"0", "零"},
      {"", "零"},
      {"  ", "零"},
      {"0.01", "壹分"},
      {"0.05", "伍分"},
      {"0.5", "伍角整"},
      {"1", "壹元整"},
      {"1.05", "壹元零伍分"},
      {"1.5", "壹元伍角整"},
      {"10", "壹拾元整"},
      {"10.5", "壹拾元零伍角整"},
      {"101", "壹佰零壹元整"},
      {"110", "壹佰壹拾元整"},
      {"1005.3", "壹仟零伍元叁角整"},
      {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
      {"10010", "壹万零壹拾元整"},
      {"100000", "壹拾万元整"},
      {"100001", "壹拾万零壹元整"},
      {"100000.5", "壹拾万元零伍角整"},
      {"1000010", "壹佰万零壹拾元整"},
      {"100000000", "壹亿元整"},
      {"100010000", "壹亿零壹万元整"},
      {"123456.78", "壹拾贰万叁仟肆佰伍拾陆元柒角捌分"},
      {"12345678.91", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角壹分"},
      {"100000001", "壹亿零壹元整"},
      {"9999999999999.99", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"10000000000000", "溢出"},
      {"\xA3\xB1\xA3\xB2\xA3\xAE\xA3\xB5", "壹拾贰元伍角整"},  // full-width 12.5
      {"0.004", "零"},
      {"-5", "负伍元整"},
      {"-0.001", "零"},
      {"1e14", "溢出"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typedAmountInWords(c.input), c.expected) << c.input;
  }
}

// Separators between groups of three and a leading currency sign are part of the amount.
TEST(AmountInWords, AmountsAsWrittenOnInvoices) {
  const Case cases[] = {
      {"1,234.56", "壹仟贰佰叁拾肆元伍角陆分"},
      {"\xA3\xA4"
       "1234.56",
       "壹仟贰佰叁拾肆元伍角陆分"},  // ￥, also what ¥ becomes in GBK
      {"\xA3\xA4"
       "1,234,567.8",
       "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角整"},
      {"12\xA3\xAC"
       "345",
       "壹万贰仟叁佰肆拾伍元整"},  // full-width comma
      {"-\xA3\xA4"
       "5",
       "负伍元整"},
      {" 100 ", "壹佰元整"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typedAmountInWords(c.input), c.expected) << c.input;
  }
}

// Anything else gives no amount at all, never another one.
TEST(AmountInWords, TextThatIsNoAmountGivesNone) {
  const char* const cases[] = {"abc",       "1 234",           "1,23", "12abc", "1.2.3", "$5",
                               "5\xA3\xA4", "\xD2\xBB\xB0\xD9"};  // 一百: a figure in words
  for (const char* text : cases) {
    EXPECT_EQ(typedAmountInWords(text), std::nullopt) << text;
  }
}

TEST(AmountInWords, ExactDoubles) {
  const struct {
    double amount;
    const char* expected;
  } cases[] = {
      {100000001.0, "壹亿零壹元整"},
      {100001000.0, "壹亿零壹仟元整"},
      {100100000.0, "壹亿零壹拾万元整"},
      {1e12, "壹万亿元整"},
      {1000100000000.0, "壹万零壹亿元整"},
      {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {1e13, "溢出"},
      {-1234.56, "负壹仟贰佰叁拾肆元伍角陆分"},
      {1e300, "溢出"},
      {-1e300, "溢出"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(amountInWords(c.amount), c.expected) << c.amount;
  }
}

TEST(AmountInWords, ValuesThatAreNoNumberAreNothing) {
  EXPECT_EQ(amountInWords(std::numeric_limits<double>::quiet_NaN()), "零");
  EXPECT_EQ(amountInWords(std::numeric_limits<double>::infinity()), "溢出");
}

}  // namespace
}  // namespace varnock
