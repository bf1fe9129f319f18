#include "web/request/charset_step.h"

#include "text/codepage.h"
#include "web/regex/regex_matcher.h"

namespace varnock {

namespace {

// Only the head of a page is searched for its declaration.
constexpr int kCharsetSearchLength = 1024;
constexpr const char* kMetaCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

}  // namespace

Text declaredCharset(std::string_view page) {
  RegexMatcher matcher;
  // Default options: case ignored, multi-line, every match; the first one counts.
  if (!matcher.search(kMetaCharsetPattern, left(page, kCharsetSearchLength))) return {};
  return matcher.groupText(1, 1);
}

bool needsRedecoding(std::string_view charset) {
  return !charset.empty() && charset != "gbk" && charset != "gb2312";
}

Text pageInProgramCharset(const Text& page, std::string_view body) {
  const Text charset = declaredCharset(page);
  if (!needsRedecoding(charset)) return page;
  Text decoded;
  if (!convertToGbk(charset, body, decoded)) return page;
  return textFromBytes(decoded);
}

}  // namespace varnock
