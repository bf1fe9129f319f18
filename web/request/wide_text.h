// GBK text to UTF-16 bytes and back, the form in which the request engine hands texts to the
// platform and takes them back.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// UTF-16LE bytes of a GBK text, closed by a zero character unless dropTerminator; an empty text
// gives empty bytes.
[[nodiscard]] Bytes ansiToWide(std::string_view text, bool dropTerminator = false);

// GBK text of UTF-16LE bytes, cut at the first zero byte (a trailing odd byte is ignored).
[[nodiscard]] Text wideToAnsi(std::string_view utf16Bytes);

}  // namespace varnock
