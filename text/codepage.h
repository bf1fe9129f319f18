// Conversions between GBK (code page 936) and other encodings, for the places where text
// leaves or enters the program: platform calls, downloaded pages, URLs.
#pragma once

#include <string>
#include <string_view>

namespace varnock {

// GBK to UTF-16; a byte sequence that is not GBK becomes U+FFFD.
[[nodiscard]] std::u16string gbkToUtf16(std::string_view gbk);
// UTF-16 to GBK; a character GBK lacks (and a lone surrogate) becomes '?', except ¥, which
// becomes ￥ as in Windows' own code page 936.
[[nodiscard]] std::string utf16ToGbk(std::u16string_view utf16);

// UTF-8 to GBK and back (invalid UTF-8 becomes U+FFFD first, so '?' in GBK).
[[nodiscard]] std::string utf8ToGbk(std::string_view utf8);
[[nodiscard]] std::string gbkToUtf8(std::string_view gbk);

// Decodes bytes of a declared character set (a web page's charset name, compared without
// case: utf-8, gbk, gb2312, gb18030, big5, iso-8859-1, windows-1252, us-ascii, utf-16le, ...)
// and writes them to out as GBK. A leading byte-order mark is dropped. False, with out
// untouched, when the name is not known.
[[nodiscard]] bool convertToGbk(std::string_view charset, std::string_view bytes, std::string& out);

}  // namespace varnock
