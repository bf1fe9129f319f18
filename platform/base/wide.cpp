#include "platform/base/wide.h"

#include "text/codepage.h"

namespace varnock {

// wchar_t is UTF-16 on Windows, so the portable code-page conversions serve directly and
// every caller gets the same replacement rules.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring toWide(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string fromWide(std::wstring_view wide) {
  return utf16ToGbk(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace varnock
