#pragma once
#include <string>
#include <string_view>

namespace varnock {

// Writes an amount of money in the capital characters used on invoices
// (1234.56 -> 壹仟贰佰叁拾肆元伍角陆分). Works in whole fen, halves away from zero;
// "零" for nothing, "溢出" above 9999999999999.99 yuan. The result is GBK text.
std::string amountInWords(double amount);

// The amount typed in figures (full-width figures too), read in double precision so that every
// amount up to 9999999999999.99 keeps all its digits; text that is no number gives "零".
std::string typedAmountInWords(std::string_view typed);

}  // namespace varnock
