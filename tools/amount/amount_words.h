#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace varnock {

// Writes an amount of money in the capital characters used on invoices
// (1234.56 -> 壹仟贰佰叁拾肆元伍角陆分). Works in whole fen, halves away from zero;
// "零" for nothing, "溢出" above 9999999999999.99 yuan. The result is GBK text.
std::string amountInWords(double amount);

// The amount typed in figures, read in double precision so that every amount up to
// 9999999999999.99 keeps all its digits. Full-width figures, "," or "，" between groups of three
// and a leading ￥ are part of the figure (readFigure); an empty box gives "零". Nothing for
// any other text: no figure is better than a wrong one on an invoice.
std::optional<std::string> typedAmountInWords(std::string_view typed);

// What the result box shows instead when the text typed is no amount.
inline constexpr const char* kNotAnAmountText = "不是金额，请输入数字";

}  // namespace varnock
