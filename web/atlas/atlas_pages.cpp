/*
 * Turns a search text into an atlas file on disk in steps that each feed the next. searchUrl gives
 * the page to ask for, saysNoResult and resultRows read the answer, and a row's link leads to the
 * detail page. intermediatePageUrl and downloadLink then follow two more pages to the file itself,
 * whose link atlasTarget turns into a local path. The functions share no state, and a step that
 * finds nothing hands back an empty value that the caller has to check before going on.
 */
#include "web/atlas/atlas_pages.h"

#include <cstdio>

#include "text/codepage.h"
#include "web/download/download_rules.h"
#include "web/fetch/extract_between.h"
#include "web/regex/regex_matcher.h"

namespace varnock::atlas {

namespace {

// One result row of the site: the detail link, the title in two parts (highlighted and rest),
// the title shown again, then size and date. "#引号" stands for a double quote.
const char kResultPattern[] =
    " href=#引号(.*?)#引号 rel=#引号bookmark#引号 title=#引号<font color='red'>(.*?)</font>(.*?)"
    "#引号><font color='red'>(.*?)<div id=#引号spanstyle#引号><span>(.*?)&nbsp;&nbsp;&nbsp;(.*?)"
    "</span></div></a></li>";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

Text escapeQueryValue(std::string_view gbkText) {
  static const char kHex[] = "0123456789ABCDEF";
  Text escaped;
  // The loop variable is unsigned so that the shift below gives 0 to 15 for bytes above 0x7F too;
  // a negative char would index outside kHex. A space, 0x20, becomes "%20".
  for (const unsigned char c : gbkToUtf8(gbkText)) {
    if (isUnreserved(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0x0F];
    }
  }
  return escaped;
}

}  // namespace

Text searchUrl(std::string_view siteBaseUrl, std::string_view searchText) {
  return concat({siteBaseUrl, "/?s=", escapeQueryValue(searchText), "&cat=-100066"});
}

// find gives a 1-based position, or -1 when the sentence is absent.
bool saysNoResult(std::string_view page) { return find(page, "很报歉,没有找到与关键") != -1; }

Text noResultMessage(std::string_view searchText) {
  return concat({"很报歉,没有找到与关键词\"", searchText, "\" 相关的内容。"});
}

std::optional<std::vector<ResultRow>> resultRows(const Text& page) {
  RegexMatcher matcher;
  if (!matcher.search(kResultPattern, page, false, false, true, true)) return std::nullopt;
  std::vector<ResultRow> rows;
  for (int i = 1; i <= matcher.matchCount(); ++i) {
    // Matches and groups are counted from 1. Group 4, the title shown again, is skipped; a change
    // to the groups in kResultPattern must be carried over to these numbers.
    rows.push_back({std::to_string(i), matcher.groupText(i, 2) + matcher.groupText(i, 3),
                    matcher.groupText(i, 5), matcher.groupText(i, 6), matcher.groupText(i, 1)});
  }
  return rows;
}

Text intermediatePageUrl(std::string_view detailPage) {
  return extractBetween(detailPage, "免费下载地址\" href=\"", "\"><u>直接下载地址</u>");
}

Text downloadLink(std::string_view intermediatePage) {
  return extractBetween(intermediatePage, "target=\"_blank\" href=\"", "\" download>高速下载点");
}

Text atlasTarget(std::string_view programFolder, std::string_view link) {
  const Text name = download::fileNameForLink(link);
  // A link ending in "/" has no name; without this check the target would be the folder itself.
  if (name.empty()) return {};
  return concat({programFolder, "\\TJ\\", name});
}

Text partialTarget(std::string_view target) { return concat({target, kPartialSuffix}); }

Text percentText(int position) { return std::to_string(position) + "%"; }

Text receivedText(std::int64_t bytes) {
  char text[32];
  // Whole kilobytes are cut, not rounded: 1048575 bytes read "1023K", and one byte more reads
  // "1.0M".
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%lldK", static_cast<long long>(bytes / 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

}  // namespace varnock::atlas
