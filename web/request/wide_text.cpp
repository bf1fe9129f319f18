/*
 * Converts GBK text to UTF-16 bytes and back through a std::u16string, using shifts so the byte
 * order doesn't depend on the host.
 */
#include "web/request/wide_text.h"

#include <string>

#include "text/codepage.h"

namespace varnock {

Bytes ansiToWide(std::string_view text, bool dropTerminator) {
  if (text.empty()) return {};
  const std::u16string wide = gbkToUtf16(text);
  Bytes bytes;
  bytes.reserve((wide.size() + 1) * 2);
  for (char16_t c : wide) {
    // Low byte first: U+4E2D becomes 2D 4E.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  if (!dropTerminator) bytes.append(2, '\0');
  return bytes;
}

Text wideToAnsi(std::string_view utf16Bytes) {
  std::u16string wide;
  wide.reserve(utf16Bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16Bytes.size(); i += 2) {
    // Unsigned, since a sign-extended low byte of 0x80 or more would overwrite the high half.
    const auto low = static_cast<unsigned char>(utf16Bytes[i]);
    const auto high = static_cast<unsigned char>(utf16Bytes[i + 1]);
    wide.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  // Zero bytes matter only after conversion; ASCII in UTF-16 has zero high bytes.
  return textFromBytes(utf16ToGbk(wide));
}

}  // namespace varnock
