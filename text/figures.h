// Figures as people write them in a cell or an edit box, read as one whole number or refused.
#pragma once

#include <optional>
#include <string_view>

namespace varnock {

// The value of a text that is one number and nothing else: blanks around it, a sign, a leading
// currency sign ￥ (GBK A3 A4, which is also how ¥ arrives: Windows writes U+00A5 so in code page
// 936), digits with "," or "，" between groups of three ("1,234.56"), a decimal part and an
// exponent, full-width figures counting as figures. Nothing for any other text ("1,23",
// "1 234", "12abc", "$5") and for a text of blanks only.
[[nodiscard]] std::optional<double> readFigure(std::string_view text);

}  // namespace varnock
