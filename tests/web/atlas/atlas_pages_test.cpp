/*
 * Pins how the atlas site's markup is turned into rows and links, and how the search address, save
 * path and progress texts are formed from plain values. Each test passes literal text and compares
 * the exact result, so a change in the markers or the wording shows up here. The tests share no
 * state and can run in any order.
 */
#include "web/atlas/atlas_pages.h"

#include <gtest/gtest.h>

namespace varnock::atlas {
namespace {

// Builds one row with the title in both places, the attribute and the link body. The font tag cuts
// the title in two, so the reader has to join the pieces: lit "16G101" and rest "-1 ..." must come
// back as one name.
Text resultLine(const char* link, const char* lit, const char* rest, const char* size,
                const char* date) {
  const Text title = Text("<font color='red'>") + lit + "</font>" + rest;
  return Text("<li><a href=\"") + link + "\" rel=\"bookmark\" title=\"" + title + "\">" + title +
         "<div id=\"spanstyle\"><span>" + size + "&nbsp;&nbsp;&nbsp;" + date +
         "</span></div></a></li>\n";
}

TEST(AtlasPages, ResultRowsGiveNumberJoinedTitleSizeDateAndLink) {
  const Text page =
      "<html><ul>\n" +
      resultLine("http://s/atlas/1.html", "16G101", "-1 混凝土结构", "300 KB", "2016-09-01") +
      resultLine("http://s/atlas/3.html", "", "图集 16G101-3", "64.0 MB", "2016-09-02") +
      "</ul></html>";
  const auto rows = resultRows(page);
  // Stops the test here on failure, since the lines below dereference rows and index into it.
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  const ResultRow& first = (*rows)[0];
  EXPECT_EQ(first.number, "1");
  EXPECT_EQ(first.name, "16G101-1 混凝土结构");
  EXPECT_EQ(first.size, "300 KB");
  EXPECT_EQ(first.date, "2016-09-01");
  EXPECT_EQ(first.link, "http://s/atlas/1.html");
  // The number is the row's position, not taken from the link: the second row is "2" although its
  // link ends in 3.html.
  EXPECT_EQ((*rows)[1].number, "2");
  EXPECT_EQ((*rows)[1].name, "图集 16G101-3");
  EXPECT_EQ((*rows)[1].link, "http://s/atlas/3.html");

  // Case is ignored, as the site's markup may change it.
  Text upper = resultLine("http://s/a.html", "x", "y", "1 KB", "d");
  upper.replace(upper.find("rel="), 4, "REL=");
  EXPECT_EQ(resultRows(upper)->size(), 1u);
  // A page without rows still gives a list, an empty one.
  EXPECT_TRUE(resultRows("<html>nothing</html>")->empty());
  EXPECT_TRUE(resultRows("")->empty());
}

TEST(AtlasPages, NoResultSentenceIsTheSitesOwn) {
  EXPECT_TRUE(saysNoResult("<p>很报歉,没有找到与关键词\"abc\" 相关的内容。</p>"));
  EXPECT_FALSE(saysNoResult("<p>很报歉，没有找到与关键词</p>"));  // full-width comma
  EXPECT_EQ(noResultMessage("16G"), "很报歉,没有找到与关键词\"16G\" 相关的内容。");
}

// The query goes out as the site reads it, UTF-8, escaped here so that no client escapes it its
// own way; what needs no escape stays readable.
TEST(AtlasPages, SearchTextGoesOutAsEscapedUtf8) {
  const struct {
    const char* typed;
    const char* query;
  } cases[] = {
      {"16G101", "16G101"},
      {"16g101-1", "16g101-1"},
      {"平屋面", "%E5%B9%B3%E5%B1%8B%E9%9D%A2"},
      {"图集 1", "%E5%9B%BE%E9%9B%86%201"},
      {"a&cat=1#x", "a%26cat%3D1%23x"},  // the text cannot add parameters of its own
      {"请输入图集号。。。",
       "%E8%AF%B7%E8%BE%93%E5%85%A5%E5%9B%BE%E9%9B%86%E5%8F%B7%E3%80%82%E3%80%82%E3%80%82"},
  };
  for (const auto& c : cases) {
    // The fixed cat parameter has to follow the escaped query; an unescaped "#" in the typed text
    // would turn it into a fragment.
    EXPECT_EQ(searchUrl("http://127.0.0.1:9", c.typed),
              std::string("http://127.0.0.1:9/?s=") + c.query + "&cat=-100066")
        << c.typed;
  }
}

TEST(AtlasPages, LinksComeFromTheTwoMarkerPairs) {
  EXPECT_EQ(intermediatePageUrl("<a class=\"down\" title=\"免费下载地址\" "
                                "href=\"http://s/down/3.html\"><u>直接下载地址</u></a>"),
            "http://s/down/3.html");
  // Without the title attribute and the u tag the marker pair does not match, and the result is
  // empty text.
  EXPECT_EQ(intermediatePageUrl("<a href=\"http://s/down/3.html\">直接下载地址</a>"), "");
  EXPECT_EQ(
      downloadLink("<a target=\"_blank\" href=\"http://s/files/a b.pdf\" download>高速下载点1</a>"),
      "http://s/files/a b.pdf");
  EXPECT_EQ(downloadLink("<a href=\"http://s/files/a.pdf\" download>高速下载点1</a>"), "");
}

TEST(AtlasPages, AtlasesAreSavedInsideTheAtlasFolder) {
  struct Case {
    const char* link;
    const char* target;
  } cases[] = {
      {"http://s/files/atlas01.pdf", "C:\\V\\TJ\\atlas01.pdf"},
      {"http://s/files/..\\..\\15J403-1.pdf", "C:\\V\\TJ\\.._.._15J403-1.pdf"},
      {"http://s/files/get.php?id=3", "C:\\V\\TJ\\get.php"},
      {"http://s/files/..", ""},
      {"", ""},
  };
  // Backslashes become underscores while dots stay, so "..\..\15J403-1.pdf" is one name,
  // ".._.._15J403-1.pdf". A name of dots alone gives an empty target.
  for (const Case& c : cases) EXPECT_EQ(atlasTarget("C:\\V", c.link), c.target) << c.link;
}

TEST(AtlasPages, ProgressTexts) {
  EXPECT_EQ(percentText(57), "57%");
  EXPECT_EQ(percentText(100), "100%");
  EXPECT_EQ(receivedText(0), "0K");
  EXPECT_EQ(receivedText(350 * 1024 + 5), "350K");
  // 13107200 / 1048576 = 12.5.
  EXPECT_EQ(receivedText(13107200), "12.5M");
}

}  // namespace
}  // namespace varnock::atlas
