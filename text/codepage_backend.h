// What the code-page conversions need from the platform: the tables of the multi-byte code
// pages. Strict: any byte sequence or character the code page lacks makes the call fail, and
// the caller falls back to converting piece by piece with replacement characters.
#pragma once

#include <string>
#include <string_view>

namespace varnock::codepage_backend {

// Double-byte code pages by their Windows numbers.
inline constexpr unsigned kGbk = 936;
inline constexpr unsigned kBig5 = 950;

[[nodiscard]] bool decodeStrict(unsigned codePage, std::string_view bytes, std::u16string& out);
// UTF-16 to code page 936.
[[nodiscard]] bool encodeGbkStrict(std::u16string_view utf16, std::string& out);

}  // namespace varnock::codepage_backend
