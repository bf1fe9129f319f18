// Realistic inputs for the three patterns the program runs: the supporters list, an atlas
// search-results page, and pages that name their character set in a meta tag. Literals are
// GBK, like the texts the program reads.
#pragma once

#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/text.h"

namespace varnock::regex::testing {

inline const char* const kSupportersPattern = "ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A(.*?)ASD";
inline const char* const kAtlasPattern =
    " href=#引号(.*?)#引号 rel=#引号bookmark#引号 title=#引号<font "
    "color='red'>(.*?)</font>(.*?)#引号><font "
    "color='red'>(.*?)<div "
    "id=#引号spanstyle#引号><span>(.*?)&nbsp;&nbsp;&nbsp;(.*?)</span></div></a></li>";
inline const char* const kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

struct Supporter {
  const char* name;
  const char* account;
  const char* amount;
  const char* method;
  const char* time;
  const char* postscript;
};

inline const Supporter kSupporters[] = {
    {"张三", "138****0001", "20", "微信", "2023-05-01 10:12", "感谢作者，工具很好用"},
    {"李四工作室", "ls@qq.com", "50.00", "支付宝", "2023-05-03 21:40", "希望增加钢筋计算"},
    {"王五", "", "8.88", "微信", "2023-05-07", ""},
};

inline Text supporterRecord(const Supporter& s) {
  return Text("ASD") + s.name + "A" + s.account + "A" + s.amount + "A" + s.method + "A" + s.time +
         "A" + s.postscript + "ASD";
}

// The list as the service's owner writes it: a heading, one record per line, a footer.
inline Text supportersList(size_t repeat = 1) {
  Text text = "鸣谢名单（每周更新）\r\n";
  for (size_t r = 0; r < repeat; ++r)
    for (const Supporter& s : kSupporters) text += supporterRecord(s) + "\r\n";
  text += "-- 以上排名不分先后 --\r\n";
  return text;
}

struct AtlasResult {
  const char* link;
  const char* highlighted;
  const char* rest;
  const char* date;
  const char* size;
};

inline const AtlasResult kAtlasResults[] = {
    {"http://127.0.0.1:18081/atlas/22g101-1.html", "22G101",
     "-1 混凝土结构施工图平面整体表示方法制图规则和构造详图（现浇混凝土框架、剪力墙、梁、板）",
     "2022-09-01", "28.6MB"},
    {"http://127.0.0.1:18081/atlas/22g101-2.html", "22G101",
     "-2 混凝土结构施工图（现浇混凝土板式楼梯）", "2022-09-01", "9.3MB"},
    {"http://127.0.0.1:18081/atlas/22g101-3.html", "22G101",
     "-3 独立基础、条形基础、筏形基础、桩基础", "2022-09-02", "15.1MB"},
};

inline Text atlasResultItem(const AtlasResult& r) {
  return Text("<li class=\"post\"><a href=\"") + r.link +
         "\" rel=\"bookmark\" title=\"<font color='red'>" + r.highlighted + "</font>" + r.rest +
         "\"><font color='red'>" + r.highlighted + "</font>" + r.rest +
         "<div id=\"spanstyle\"><span>" + r.date + "&nbsp;&nbsp;&nbsp;" + r.size +
         "</span></div></a></li>\n";
}

// A search-results page: head, navigation and side links that look like results but are not,
// the result list, and a footer.
inline Text atlasSearchPage(size_t repeat = 1) {
  Text page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
      "<title>22G101 的搜索结果 - 图集下载站</title>\n"
      "<link rel=\"stylesheet\" href=\"/wp-content/themes/atlas/style.css\" type=\"text/css\" "
      "media=\"all\" />\n"
      "<script type=\"text/javascript\" "
      "src=\"/wp-includes/js/jquery.js\"></script>\n</head>\n<body class=\"search\">\n"
      "<div id=\"header\"><a href=\"/\" title=\"图集下载站\" rel=\"home\"><img src=\"/logo.png\" "
      "alt=\"logo\" /></a>\n"
      "<ul class=\"menu\"><li><a href=\"/category/jiegou\" title=\"结构图集\">结构</a></li>"
      "<li><a href=\"/category/jianzhu\" title=\"建筑图集\">建筑</a></li>"
      "<li><a href=\"/category/shuinuan\" title=\"水暖图集\">水暖</a></li></ul></div>\n"
      "<div id=\"content\"><h2 class=\"title\">搜索 <font color='red'>22G101</font> "
      "的结果</h2>\n<ul class=\"list\">\n";
  for (size_t k = 0; k < repeat; ++k) {
    for (const AtlasResult& r : kAtlasResults) page += atlasResultItem(r);
    page +=
        "<li class=\"ad\"><a href=\"/go/ad-17\" rel=\"nofollow\" title=\"广告\">广告：正版造价软件 "
        "限时优惠</a></li>\n";
  }
  page +=
      "</ul>\n<div class=\"pagenavi\"><span class=\"current\">1</span><a "
      "href=\"/page/2/?s=22G101&amp;cat=-100066\" "
      "class=\"page\" title=\"2\">2</a><a href=\"/page/2/?s=22G101&amp;cat=-100066\" "
      "rel=\"next\">下一页</a></div>\n"
      "</div>\n<div id=\"sidebar\"><ul><li><a href=\"/atlas/16g101-1.html\" rel=\"bookmark\" "
      "title=\"16G101-1 "
      "平法图集\">16G101-1 平法图集</a></li><li><a href=\"/atlas/18j611-1.html\" rel=\"bookmark\" "
      "title=\"18J611-1 "
      "钢质防火门\">18J611-1 钢质防火门</a></li></ul></div>\n"
      "<div id=\"footer\">Copyright 图集下载站 | <a href=\"/about\" "
      "title=\"关于\">关于我们</a></div>\n</body>\n</html>\n";
  return page;
}

// The same page as a minifier writes it: one line, so that a lazy group of the atlas pattern
// that misses on an advertisement runs on into the next result instead of stopping at a line end.
inline Text atlasMinifiedPage(size_t repeat = 1) {
  Text page = atlasSearchPage(repeat);
  Text out;
  out.reserve(page.size());
  for (char c : page)
    if (c != '\n') out.push_back(c);
  return out;
}

// Few results among much other markup: every result is followed by its excerpt, tag links and
// a related-posts list whose links start like results.
inline Text atlasSparsePage(size_t repeat = 1) {
  Text page = atlasSearchPage(0);
  const size_t tail = page.find("</ul>\n<div class=\"pagenavi\">");
  Text items;
  for (size_t k = 0; k < repeat; ++k) {
    for (const AtlasResult& r : kAtlasResults) {
      items += atlasResultItem(r);
      items +=
          "<div class=\"excerpt\"><p>本图集适用于抗震设防烈度为6～9度地区的现浇混凝土结构施工图的"
          "设计，包括框架、剪力墙、框架-剪力墙和部分框支剪力墙等主体结构。图集包括基础顶面以上"
          "的柱、墙、梁、板等构件的平法制图规则和标准构造详图两大部分内容。</p>\n"
          "<p class=\"tags\">标签：<a href=\"/tag/pingfa\" rel=\"tag\">平法</a>，<a "
          "href=\"/tag/jiegou\" rel=\"tag\">结构</a>，<a href=\"/tag/hunningtu\" "
          "rel=\"tag\">混凝土</a></p>\n<ul class=\"related\"><li><a "
          "href=\"/atlas/16g101-1.html\" rel=\"bookmark\" title=\"16G101-1 平法图集\">16G101-1 "
          "平法图集</a></li><li><a href=\"/atlas/11g101-1.html\" rel=\"bookmark\" "
          "title=\"11G101-1 混凝土结构施工图\">11G101-1 混凝土结构施工图</a></li><li><a "
          "href=\"/atlas/12g901-1.html\" rel=\"bookmark\" title=\"12G901-1 "
          "钢筋排布规则与构造详图\">12G901-1 钢筋排布规则与构造详图</a></li></ul></div>\n";
    }
  }
  return page.insert(tail, items);
}

// A page with no result at all: a category listing whose links look like results up to their
// title.
inline Text atlasListingPage(size_t repeat = 1) {
  Text page = atlasSearchPage(0);
  const size_t tail = page.find("</ul>\n<div class=\"pagenavi\">");
  Text items;
  for (size_t k = 0; k < repeat; ++k) {
    for (const AtlasResult& r : kAtlasResults) {
      items += Text("<li class=\"post\"><a href=\"") + r.link + "\" rel=\"bookmark\" title=\"" +
               r.highlighted + r.rest + "\">" + r.highlighted + r.rest +
               "<div id=\"spanstyle\"><span>" + r.date + "&nbsp;&nbsp;&nbsp;" + r.size +
               "</span></div></a></li>\n";
    }
  }
  return page.insert(tail, items);
}

// The program's three patterns with the switches it searches them with, over the pages they
// are made for, ready for a reference engine: "#引号" written as the double quote it stands for.
struct ProgramPatternCase {
  std::u16string pattern;
  const char* flags;
  std::u16string subject;
};

inline std::u16string withQuotes(const Text& pattern) {
  const Text marker = "#引号";
  Text out;
  size_t from = 0;
  for (size_t at; (at = pattern.find(marker, from)) != Text::npos; from = at + marker.size())
    out += pattern.substr(from, at - from) + "\"";
  return gbkToUtf16(out + pattern.substr(from));
}

inline std::vector<ProgramPatternCase> programPatternCases() {
  const Text charsetPage =
      "<html><head>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=GB2312\">";
  return {
      {withQuotes(kSupportersPattern), "gi", gbkToUtf16(supportersList(3))},
      {withQuotes(kAtlasPattern), "gi", gbkToUtf16(atlasSearchPage(2))},
      {withQuotes(kCharsetPattern), "gim", gbkToUtf16(charsetPage)},
      {withQuotes(kCharsetPattern), "gim", gbkToUtf16(atlasSearchPage(1))},
  };
}

}  // namespace varnock::regex::testing
