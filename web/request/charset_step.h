// Re-decoding of a page that declares a character set other than GBK in a meta element.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// The charset named by the first "<meta ... charset=..." within the first 1024 bytes of the
// page (any case); empty when there is none.
[[nodiscard]] Text declaredCharset(std::string_view page);

// True for a declared charset that is not the program's own: not empty and neither "gbk" nor
// "gb2312" (compared with case, so "GBK" is re-decoded, to the same text).
[[nodiscard]] bool needsRedecoding(std::string_view charset);

// The page text after the charset step: the body decoded from its declared charset into GBK
// (cut at the first zero byte), or `page` unchanged when nothing is declared, the declared
// charset is GBK, or no converter knows the name.
[[nodiscard]] Text pageInProgramCharset(const Text& page, std::string_view body);

}  // namespace varnock
