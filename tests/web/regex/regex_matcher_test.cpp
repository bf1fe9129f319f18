#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/web/regex/regex_pages.h"
#include "text/codepage.h"
#include "web/regex/gbk_units.h"
#include "web/regex/regex.h"
#include "web/regex/regex_matcher.h"

namespace varnock {
namespace {

using regex::testing::kAtlasPattern;
using regex::testing::kAtlasResults;
using regex::testing::kCharsetPattern;
using regex::testing::kSupporters;
using regex::testing::kSupportersPattern;

TEST(RegexMatcher, SupportersListGivesOneMatchPerRecordWithSixGroups) {
  RegexMatcher m;
  ASSERT_TRUE(
      m.search(kSupportersPattern, regex::testing::supportersList(), false, false, true, true));
  ASSERT_EQ(m.matchCount(), 3);
  EXPECT_EQ(m.groupCount(), 6);
  for (int i = 1; i <= 3; ++i) {
    const auto& s = kSupporters[i - 1];
    const char* fields[] = {s.name, s.account, s.amount, s.method, s.time, s.postscript};
    for (int g = 1; g <= 6; ++g)
      EXPECT_EQ(m.groupText(i, g), fields[g - 1]) << "record " << i << " group " << g;
    EXPECT_EQ(m.matchText(i), regex::testing::supporterRecord(s));
  }
}

TEST(RegexMatcher, SupportersDelimitersIgnoreCaseAndRecordsStayOnOneLine) {
  struct {
    Text list;
    int records;
    Text firstName;
    Text secondAccount;
  } cases[] = {
      // A small a in a name ends the name there and shifts the later fields.
      {"ASD王aa五A1A2A3A4A5ASD", 1, "王", "五"},
      // Delimiters in any case.
      {"asd甲A乙a丙A丁a戊A己asd", 1, "甲", ""},
      // A record broken over two lines is no record; text between records is skipped.
      {"ASD甲A乙\nA丙A丁A戊A己ASD\n注释\nASD1A2A3A4A5A6ASD", 1, "1", ""},
      {"", 0, "", ""},
      {"ASDAAAAAASD", 1, "", ""},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(kSupportersPattern, c.list, false, false, true, true));
    EXPECT_EQ(m.matchCount(), c.records) << c.list;
    EXPECT_EQ(m.groupText(1, 1), c.firstName) << c.list;
  }
  RegexMatcher m;
  ASSERT_TRUE(m.search(kSupportersPattern, "ASD王aa五A1A2A3A4A5ASD", false, false, true, true));
  EXPECT_EQ(m.groupText(1, 2), "");
  EXPECT_EQ(m.groupText(1, 3), "五");
}

TEST(RegexMatcher, AtlasResultsPageGivesTheRowsOfTheList) {
  const Text page = regex::testing::atlasSearchPage();
  RegexMatcher m;
  ASSERT_TRUE(m.search(kAtlasPattern, page, false, false, true, true));
  ASSERT_EQ(m.matchCount(), 3);
  EXPECT_EQ(m.groupCount(), 6);
  for (int i = 1; i <= 3; ++i) {
    const auto& r = kAtlasResults[i - 1];
    EXPECT_EQ(m.groupText(i, 1), r.link);
    EXPECT_EQ(m.groupText(i, 2), r.highlighted);
    EXPECT_EQ(m.groupText(i, 3), r.rest);
    EXPECT_EQ(m.groupText(i, 4), Text(r.highlighted) + "</font>" + r.rest);
    EXPECT_EQ(m.groupText(i, 5), r.date);
    EXPECT_EQ(m.groupText(i, 6), r.size);
  }
  // Without the alias the pattern looks for the marker text itself and finds nothing.
  ASSERT_TRUE(m.search(kAtlasPattern, page, false, false, true, false));
  EXPECT_EQ(m.matchCount(), 0);
}

TEST(RegexMatcher, CharsetPatternFindsTheDeclaredCharsetKeepingItsCase) {
  struct {
    Text page;
    Text charset;
  } cases[] = {
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />",
       "gb2312"},
      {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=GB2312\">",
       "GB2312"},
      {"<head>\n<meta charset=\"utf-8\">\n<title>标题</title>", "utf-8"},
      {"<meta charset=Big5>", "Big5"},
      {"<head><title>没有声明</title></head>", ""},
      // "." stops at the line feed, so a tag broken before charset names none.
      {"<meta http-equiv=\"Content-Type\"\ncontent=\"text/html; charset=gbk\">", ""},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(kCharsetPattern, c.page)) << c.page;
    EXPECT_EQ(m.groupText(1, 1), c.charset) << c.page;
  }
}

TEST(RegexMatcher, RejectedPatternLeavesEveryReadEmpty) {
  const char* bad[] = {"ASD(.*?A", "a)", "*", "[a-", "x{3,1}"};
  for (const char* pattern : bad) {
    RegexMatcher m;
    ASSERT_TRUE(m.search("a", "aaa"));
    EXPECT_FALSE(m.search(pattern, "ASDxAyASD aaa")) << pattern;
    EXPECT_EQ(m.matchCount(), 0);
    EXPECT_EQ(m.groupCount(), 0);
    EXPECT_EQ(m.matchText(1), "");
    EXPECT_EQ(m.groupText(1, 1), "");
    EXPECT_EQ(m.patternText(), "");
    EXPECT_EQ(m.replace("x"), "");
  }
}

TEST(RegexMatcher, SwitchesAndTheirDefaults) {
  struct {
    const char* pattern;
    const char* subject;
    bool caseSensitive, multiline, global;
    int count;
    const char* first;
  } cases[] = {
      {"ab", "AB ab Ab", false, true, true, 3, "AB"},
      {"ab", "AB ab Ab", true, true, true, 1, "ab"},
      {"ab", "AB ab Ab", false, true, false, 1, "AB"},
      {"^\\w+$", "第一\r\nline\nend", false, true, true, 2, "line"},
      {"^\\w+$", "第一\r\nline\nend", false, false, true, 0, ""},
      {"^\\w+", "one\ntwo", false, false, true, 1, "one"},
      {"不存在", "没有匹配的文本", false, true, true, 0, ""},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global))
        << c.pattern;
    EXPECT_EQ(m.matchCount(), c.count) << c.pattern << " in " << c.subject;
    EXPECT_EQ(m.matchText(1), c.first) << c.pattern << " in " << c.subject;
  }
  // The defaults: case ignored, multi-line, global.
  RegexMatcher m;
  ASSERT_TRUE(m.search("^a", "A\na\nb"));
  EXPECT_EQ(m.matchCount(), 2);
}

TEST(RegexMatcher, QuoteMarkerStandsForADoubleQuote) {
  RegexMatcher m;
  ASSERT_TRUE(
      m.search("href=#引号(.*?)#引号", "<a href=\"/x/1.html\">一</a>", false, true, true, true));
  EXPECT_EQ(m.matchText(1), "href=\"/x/1.html\"");
  EXPECT_EQ(m.groupText(1, 1), "/x/1.html");
  EXPECT_EQ(m.patternText(), "href=\"(.*?)\"");
  // Off, the marker is ordinary text.
  ASSERT_TRUE(m.search("href=#引号", "href=\" href=#引号", false, true, true, false));
  EXPECT_EQ(m.matchCount(), 1);
  int position = 0;
  EXPECT_EQ(m.matchText(1, &position), "href=#引号");
  EXPECT_EQ(position, 7);
  EXPECT_EQ(m.patternText(), "href=#引号");
}

TEST(RegexMatcher, OutOfRangeNumbersGiveEmptyText) {
  RegexMatcher none;
  EXPECT_EQ(none.matchCount(), 0);
  EXPECT_EQ(none.groupCount(), 0);
  EXPECT_EQ(none.matchText(1), "");
  EXPECT_EQ(none.patternText(), "");

  RegexMatcher m;
  ASSERT_TRUE(m.search("(a)(x)?", "a a"));
  ASSERT_EQ(m.matchCount(), 2);
  struct {
    int n, g;
  } outside[] = {{0, 1}, {3, 1}, {-1, 1}, {1, 0}, {1, 3}, {1, -2}, {1, 2}};
  for (const auto& c : outside) {
    int position = 99;
    EXPECT_EQ(m.groupText(c.n, c.g, &position), "") << c.n << "," << c.g;
    EXPECT_EQ(position, -1) << c.n << "," << c.g;
  }
  int position = 99;
  EXPECT_EQ(m.matchText(3, &position), "");
  EXPECT_EQ(position, -1);
}

// Positions are byte offsets in the GBK subject, where a Chinese character takes two bytes.
TEST(RegexMatcher, PositionsAreGbkByteOffsetsOfTheMatchAndGroup) {
  struct {
    const char* pattern;
    const char* subject;
    int n, g;
    const char* text;
    int position;
  } cases[] = {
      {"b", "ab", 1, 0, "b", 1},
      {"a", "中中a中a", 2, 0, "a", 7},
      {"(a)", "中中a中a", 2, 1, "a", 7},
      {"ab(ab)", "xabab", 1, 1, "ab", 3},
      {"(国)(家)", "中华人民共和国家", 1, 2, "家", 14},
      {"\\d+", "第1章第23节", 2, 0, "23", 7},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(c.pattern, c.subject));
    int position = -5;
    const Text text = c.g == 0 ? m.matchText(c.n, &position) : m.groupText(c.n, c.g, &position);
    EXPECT_EQ(text, c.text) << c.pattern << " in " << c.subject;
    EXPECT_EQ(position, c.position) << c.pattern << " in " << c.subject;
  }
}

// On valid GBK pages the matcher finds what the engine finds in the page's UTF-16 text, at the
// byte offsets of the same characters, for a subject searched right after a bigger or smaller
// one (the buffers of one search serve the next).
TEST(RegexMatcher, MatchesAreTheEnginesOverTheConvertedPage) {
  const struct {
    const char* pattern;
    Text page;
  } cases[] = {
      {kSupportersPattern, regex::testing::supportersList(800)},
      {kAtlasPattern, regex::testing::atlasSearchPage(300)},
      {kSupportersPattern, regex::testing::supportersList(3)},
      {kCharsetPattern, regex::testing::atlasSparsePage(40)},
      {"(\\d+)(?=MB)", regex::testing::atlasSearchPage(40)},
      {kAtlasPattern, regex::testing::atlasMinifiedPage(2)},
  };
  for (const auto& c : cases) {
    const std::u16string units = gbkToUtf16(c.page);
    regex::Regex re;
    regex::Options options;
    options.ignoreCase = options.global = true;
    ASSERT_TRUE(re.compile(regex::testing::withQuotes(c.pattern), options));
    const regex::ExecuteResult expected = re.execute(units);
    ASSERT_TRUE(expected.complete);
    ASSERT_GT(expected.matches.size(), 0u) << c.pattern;
    RegexMatcher m;
    ASSERT_TRUE(m.search(c.pattern, c.page, false, false, true, true));
    ASSERT_EQ(m.matchCount(), static_cast<int>(expected.matches.size())) << c.pattern;
    ASSERT_EQ(m.groupCount(), expected.matches.groupCount());
    // The GBK length of the units before unit, going on from the unit asked for last.
    std::ptrdiff_t lastUnit = 0;
    int lastBytes = 0;
    auto bytesBefore = [&](std::ptrdiff_t unit) {
      if (unit < lastUnit) lastUnit = lastBytes = 0;
      lastBytes += static_cast<int>(
          utf16ToGbk(std::u16string_view(units).substr(lastUnit, unit - lastUnit)).size());
      lastUnit = unit;
      return lastBytes;
    };
    for (size_t n = 0; n < expected.matches.size(); ++n) {
      for (int g = 0; g <= m.groupCount(); ++g) {
        const regex::Span span = expected.matches.span(n, g);
        int position = -2;
        const Text text = g == 0 ? m.matchText(static_cast<int>(n) + 1, &position)
                                 : m.groupText(static_cast<int>(n) + 1, g, &position);
        ASSERT_EQ(position, span.matched() ? bytesBefore(span.start) : -1) << c.pattern << " " << n;
        ASSERT_EQ(text, span.matched() ? utf16ToGbk(std::u16string_view(units).substr(
                                             span.start, span.end - span.start))
                                       : Text());
      }
    }
  }
}

// Where every unit's character starts, against walking the bytes as the text functions count
// characters (a byte below 0x80 alone, any other with the byte after it), over texts of every
// length around the index's blocks, ending in a lone byte of 0x80 or above or not.
TEST(RegexMatcher, UnitsStartWhereTheTextFunctionsCountTheirCharacters) {
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<unsigned char>(state >> 24);
  };
  regex::GbkUnitsLease units;
  for (size_t size = 0; size < 300; ++size) {
    Text text;
    for (size_t i = 0; i < size; ++i) {
      const unsigned char b = next();
      text.push_back(static_cast<char>(b % 3 == 0 ? 'a' + b % 26 : b));  // a third ASCII
    }
    units->convert(text);
    std::vector<std::uint32_t> starts;
    for (size_t i = 0; i < text.size(); i += gbkCharLength(text, i))
      starts.push_back(static_cast<std::uint32_t>(i));
    starts.push_back(static_cast<std::uint32_t>(text.size()));
    ASSERT_EQ(units->units().size() + 1, starts.size()) << size;
    for (size_t u = 0; u < starts.size(); ++u)
      ASSERT_EQ(units->byteOffset(u), starts[u]) << "unit " << u << " of a text of " << size;
  }
}

TEST(RegexMatcher, ReplaceWorksOnGbkText) {
  struct {
    const char* pattern;
    const char* subject;
    bool global;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"(\\d+)元", "单价12元，合计340元", true, "￥$1", "单价￥12，合计￥340"},
      {"(\\d+)元", "单价12元，合计340元", false, "￥$1", "单价￥12，合计340元"},
      {"钢筋", "钢筋、混凝土", true, "[$&|$`|$'|$$]", "[钢筋||、混凝土|$]、混凝土"},
      {"无", "没有", true, "x", "没有"},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(m.replace(c.replacement), c.expected) << c.pattern;
  }
}

TEST(RegexMatcher, CloneKeepsItsResultsWhenTheOriginalSearchesAgain) {
  RegexMatcher original;
  ASSERT_TRUE(original.search("(\\w)\\d", "a1 b2"));
  RegexMatcher copy = original.clone();
  ASSERT_TRUE(original.search("x", "none here"));
  EXPECT_EQ(original.matchCount(), 0);
  EXPECT_EQ(copy.matchCount(), 2);
  EXPECT_EQ(copy.groupText(2, 1), "b");
  EXPECT_EQ(copy.patternText(), "(\\w)\\d");
  EXPECT_EQ(copy.replace("<$1>"), "<a> <b>");
}

// A search that runs out of work fails as a whole instead of reporting some of the matches.
TEST(RegexMatcher, SearchThatRunsOutOfWorkFails) {
  RegexMatcher m;
  m.setStepLimit(100000);
  ASSERT_TRUE(m.search("(a+)+b", "aab xab"));
  EXPECT_EQ(m.matchCount(), 2);
  EXPECT_FALSE(m.search("(a+)+b", "aab " + Text(40, 'a') + "!b"));
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.matchText(1), "");
  EXPECT_EQ(m.replace("x"), "");
}

// Every character as the text functions count it (a byte below 0x80 alone, any other byte with
// the byte after it) is one unit to the engine, whether or not it decodes: a lead byte with a
// trail that no character has (81 20, 81 0A), an unassigned pair (D7 FA), a lone 0x80 or 0xFF.
// So "." takes such a character whole and never matches empty, nothing matches inside it, and
// a trail byte that looks like a line feed is no line break.
TEST(RegexMatcher, UndecodableCharactersAreOneCharacterEach) {
  struct {
    const char* pattern;
    Text subject;
    const char* matches;  // "text@position" joined by "|"
  } cases[] = {
      {".", "\x81\x20", "\x81\x20@0"},
      {".", Text("a\x81\x0A") + "b", "a@0|\x81\x0A@1|b@3"},
      {" ", "\x81\x20", ""},
      {"\\s", "\x81\x20\x81\x09", ""},
      {"^b", Text("a\x81\x0A") + "b", ""},
      {"^b", "a\nb", "b@2"},
      {"a$", Text("a\x81\x0A"), ""},
      {".", "x\xD7\xFAy", "x@0|\xD7\xFA@1|y@3"},
      {"x.y", "x\xD7\xFAy", "x\xD7\xFAy@0"},
      {".",
       "\x80"
       "a\xFF",
       "\x80"
       "a@0|\xFF@2"},
      {"中.国", "中\x81\x20国", "中\x81\x20国@0"},
      {"(.)(.)", "\x81\x0A\x81\x20", "\x81\x0A\x81\x20@0"},
  };
  for (const auto& c : cases) {
    RegexMatcher m;
    ASSERT_TRUE(m.search(c.pattern, c.subject));
    Text found;
    for (int n = 1; n <= m.matchCount(); ++n) {
      int position = -1;
      const Text text = m.matchText(n, &position);
      EXPECT_FALSE(text.empty()) << c.pattern;
      found += (n > 1 ? "|" : "") + text + "@" + std::to_string(position);
    }
    EXPECT_EQ(found, c.matches) << c.pattern;
  }
}

// Replacing every character by the rest of a 100,000-character subject would need 5 GB: the
// matcher gives the empty text instead of running out of memory.
TEST(RegexMatcher, ReplaceThatWouldGrowBeyondTheBoundGivesEmptyText) {
  RegexMatcher m;
  ASSERT_TRUE(m.search("a", Text(100000, 'a')));
  ASSERT_EQ(m.matchCount(), 100000);
  EXPECT_EQ(m.replace("$'"), "");
  EXPECT_EQ(m.replace("b").size(), 100000u);
}

// Bytes that are not GBK come back unchanged in match and group texts.
TEST(RegexMatcher, TextsAreCutFromTheSubjectBytes) {
  const Text subject = Text("<b>") + "\x81" + "\xFF" + "中" + "</b>" + "\x80\x80" + "<b>x</b>";
  RegexMatcher m;
  ASSERT_TRUE(m.search("<b>(.*?)</b>", subject));
  ASSERT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.groupText(1, 1), Text("\x81\xFF") + "中");
  int position = 0;
  EXPECT_EQ(m.groupText(2, 1, &position), "x");
  EXPECT_EQ(position, static_cast<int>(subject.size()) - 5);
}

}  // namespace
}  // namespace varnock
