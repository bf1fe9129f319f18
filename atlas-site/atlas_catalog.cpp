/*
 * Holds the fixed table of sample atlases, makes their file contents and builds the HTML pages
 * that lead from search to detail to download. File bytes are computed from the atlas id and the
 * offset alone, so writing a file and checking one already on disk agree without a stored copy.
 * The page builders keep no state: names, link names and search terms pass through escapeHtml
 * before page wraps the result.
 */
#include "atlas-site/atlas_catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace varnock::atlassite {

namespace {

// Unsigned arithmetic wraps, so the same input gives the same 64 bits on any platform. Changing a
// constant or shift changes the generated file contents.
std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string lowerAscii(std::string text) {
  // The cast is needed because tolower is undefined for most negative values, which UTF-8 bytes
  // become where char is signed. Bytes are replaced one for one, so offsets in the result also
  // hold in the original.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Single quotes pass unchanged, so the result fits element text and double-quoted attributes.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Title and body go in as they are, so callers escape plain text first.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
         " - 图集下载站</title></head>\n<body>\n<div id=\"header\"><a href=\"/\">图集下载站</a>"
         "</div>\n" +
         body + "\n<div id=\"footer\">演示站点，仅供测试。</div>\n</body></html>\n";
}

const char kPdfHead[] = "%PDF-1.4\n";

bool holdsFirstVersion(const std::string& path, const Atlas& atlas) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || info.st_size != atlas.size) return false;
  char expected[sizeof kPdfHead - 1];
  char head[sizeof expected];
  // Offsets 0 to 8 are the PDF head, the same for each id, so only these nine bytes and the length
  // decide.
  fillAtlasBytes(atlas.id, 0, expected, sizeof expected);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  return file && std::fread(head, 1, sizeof head, file.get()) == sizeof head &&
         std::memcmp(head, expected, sizeof head) == 0;
}

}  // namespace

std::vector<Atlas> sampleAtlases(std::int64_t largeBytes) {
  return {
      {1, "16G101-1 混凝土结构施工图平面整体表示方法制图规则和构造详图", "16G101-1.pdf",
       "atlas-1.pdf", 307'207, "2016-09-01"},
      {2, "16G101-2 现浇混凝土板式楼梯", "16G101-2.pdf", "atlas-2.pdf", 1'258'291, "2016-09-01"},
      {3, "16G101-3 独立基础、条形基础、筏形基础、桩基础", "16G101-3.pdf", "atlas-3.pdf",
       largeBytes, "2016-09-01"},
      {4, "12J201 平屋面建筑构造", "12J201 平屋面.pdf", "atlas-4.pdf", 2'097'152, "2012-05-10"},
      {5, "15J403-1 楼梯 栏杆 栏板", "..\\..\\15J403-1.pdf", "atlas-5.pdf", 524'288, "2015-03-01"},
      {6, "18J811-1 建筑设计防火规范图示", "get.php?id=3", "atlas-6.pdf", 99'999, "2018-11-01"},
      {7, "99T001 演示：下载无内容即断开", "99T001.pdf", "atlas-7.pdf", 400'000, "2020-01-01",
       "drop"},
      {8, "99T002 演示：下载中途断开", "99T002.pdf", "atlas-8.pdf", 1'000'000, "2020-01-01",
       "cut-at-300000"},
  };
}

void fillAtlasBytes(int id, std::int64_t offset, char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t at = offset + static_cast<std::int64_t>(i);
    if (at < static_cast<std::int64_t>(sizeof kPdfHead - 1)) {
      out[i] = kPdfHead[at];
      continue;
    }
    // Eight offsets share one mixed word, lowest byte first whatever the machine's byte order.
    // Offset 19 takes word 2 and shifts it by 24, giving its fourth byte. The id starts at bit 48,
    // clear of the word number, so atlases get different words.
    const std::uint64_t word =
        splitMix((static_cast<std::uint64_t>(id) << 48) ^ static_cast<std::uint64_t>(at / 8));
    out[i] = static_cast<char>(word >> ((at % 8) * 8));
  }
}

bool generateDataFiles(const std::vector<Atlas>& atlases, const std::string& dataFolder) {
  // The result is ignored because the folder may already exist; if it can't be made, opening the
  // file below fails.
  mkdir(dataFolder.c_str(), 0755);
  std::vector<char> block(1 << 20);
  for (const Atlas& atlas : atlases) {
    const std::string path = dataFolder + "/" + atlas.dataFile;
    // Kept from an earlier start when its length and head are right: the bytes depend on
    // nothing else, and the one change the site makes to a file (a test's replacement) turns
    // every byte, its head's too.
    if (holdsFirstVersion(path, atlas)) continue;
    // The bytes go to a .part file that is renamed once complete, so a start that stops midway
    // leaves no half-written file under the final name.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen((path + ".part").c_str(), "wb"),
                                               std::fclose);
    if (!file) return false;
    for (std::int64_t at = 0; at < atlas.size;) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::int64_t>(block.size(), atlas.size - at));
      fillAtlasBytes(atlas.id, at, block.data(), count);
      if (std::fwrite(block.data(), 1, count, file.get()) != count) return false;
      at += static_cast<std::int64_t>(count);
    }
    // Closing by hand reveals a failure to flush buffered bytes, and release keeps the pointer
    // from closing the file again.
    if (std::fclose(file.release()) != 0) return false;
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0) return false;
  }
  return true;
}

std::string sizeText(std::int64_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    // Rounds up, so 307,207 bytes, seven over 300 KB, show as 301 KB.
    std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 1023) / 1024));
  }
  return text;
}

std::string searchPage(const std::vector<Atlas>& atlases, const std::string& term,
                       const std::string& base) {
  const std::string shown = escapeHtml(term);
  if (term.size() < 3) {
    return page("搜索", "<p>搜索词太短：请输入至少三个字符。</p>");
  }
  std::string rows;
  for (const Atlas& atlas : atlases) {
    const std::string name = lowerAscii(atlas.name);
    const std::size_t at = name.find(lowerAscii(term));
    if (at == std::string::npos) continue;
    // The part that matches is highlighted when the name starts with it.
    const std::string lit = at == 0 ? atlas.name.substr(0, term.size()) : "";
    const std::string rest = escapeHtml(atlas.name.substr(lit.size()));
    // The font tag uses single quotes because the same string also goes inside the double-quoted
    // title attribute below. When the match is not at the start, lit is empty and rest holds the
    // whole name.
    const std::string title = "<font color='red'>" + escapeHtml(lit) + "</font>" + rest;
    rows += "<li><a href=\"" + base + "/atlas/" + std::to_string(atlas.id) +
            ".html\" rel=\"bookmark\" title=\"" + title + "\">" + title +
            "<div id=\"spanstyle\"><span>" + sizeText(atlas.size) + "&nbsp;&nbsp;&nbsp;" +
            atlas.date + "</span></div></a></li>\n";
  }
  if (rows.empty()) {
    return page("搜索", "<div class=\"noresult\"><p>很报歉,没有找到与关键词\"" + shown +
                            "\" 相关的内容。</p></div>");
  }
  return page("搜索",
              "<h2>“" + shown + "”的搜索结果</h2>\n<ul class=\"results\">\n" + rows + "</ul>");
}

std::string detailPage(const Atlas& atlas, const std::string& base) {
  const std::string name = escapeHtml(atlas.name);
  return page(name, "<h1>" + name + "</h1>\n<p>大小：" + sizeText(atlas.size) + "　日期：" +
                        atlas.date + "</p>\n<p><a class=\"down\" title=\"免费下载地址\" href=\"" +
                        base + "/down/" + std::to_string(atlas.id) +
                        ".html\"><u>直接下载地址</u></a></p>");
}

std::string downloadPage(const Atlas& atlas, const std::string& base) {
  // A fault changes the path: cut-at-300000 with 99T002.pdf links to
  // /faults/cut-at-300000/99T002.pdf, while an empty one links under /files/.
  return page("下载", "<h1>" + escapeHtml(atlas.name) +
                          "</h1>\n<p>请选择下载点：</p>\n<p><a target=\"_blank\" href=\"" + base +
                          (atlas.fault.empty() ? "/files/" : "/faults/" + atlas.fault + "/") +
                          escapeHtml(atlas.linkName) + "\" download>高速下载点1</a></p>");
}

std::string homePage() {
  return page("首页",
              "<form action=\"/\" method=\"get\"><input name=\"s\"><input type=\"hidden\" "
              "name=\"cat\" value=\"-100066\"><button>搜索</button></form>\n"
              "<p>试试搜索 16G101、12J201、15J403、18J811。</p>");
}

}  // namespace varnock::atlassite
