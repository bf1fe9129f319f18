/*
 * Runs the text functions over byte strings in GBK, where a Chinese character takes two bytes and
 * its second byte can equal an ASCII letter. Each test fills a local table or makes direct calls
 * and shares nothing but the constant below, so the tests may run in any order. Lengths and
 * positions count bytes, not characters. Searching, replacing, splitting and trimming must still
 * respect character boundaries. The Chinese literals give the expected numbers only when the
 * compiler stores them as GBK.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace varnock {
namespace {

// 0x81 0x41 is one GBK character whose trail byte is the letter 'A'; searches must never see
// that 'A'.
const std::string kTrailA = "\x81\x41";

// The index is zero-based. The result is 0 at the end of the text, and a lead byte with nothing
// after it counts as 1, so a step never passes the end.
TEST(TextCharacters, StepOverWholeGbkCharacters) {
  struct Case {
    std::string text;
    std::size_t index;
    std::size_t expected;
  } cases[] = {
      {"a", 0, 1},  {"中", 0, 2},  {"\xB0", 0, 1},  // lead byte with nothing after
      {"ab", 2, 0}, {"a中", 1, 2}, {kTrailA, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gbkCharLength(c.text, c.index), c.expected) << c.text << " @" << c.index;
}

TEST(TextCharacters, TextFromBytesStopsAtFirstZero) {
  // The explicit size keeps the bytes after the zero; from the bare literal the input would
  // already end at "ab".
  EXPECT_EQ(textFromBytes(Bytes("ab\0cd", 5)), "ab");
  EXPECT_EQ(textFromBytes(Bytes("工程")), "工程");
  EXPECT_EQ(textFromBytes(Bytes("\0x", 2)), "");
}

// Counts are clipped, but a start outside the text gives nothing: mid from 0 is empty, whereas
// find treats 0 as 1. With start 2 and count 9, "abc" yields bytes 2 and 3, "bc".
TEST(TextSlices, LeftRightMidClipToTheText) {
  struct Case {
    const char* what;
    // The calls run while the table is being built, so a failure is identified only by its label.
    std::string actual;
    std::string expected;
  } cases[] = {
      {"left past end", left("abc", 5), "abc"},   {"left zero", left("abc", 0), ""},
      {"left negative", left("abc", -1), ""},     {"left two", left("工程量", 2), "工"},
      {"right two", right("abc", 2), "bc"},       {"right past end", right("abc", 9), "abc"},
      {"right negative", right("abc", -3), ""},   {"mid start 0", mid("abc", 0, 2), ""},
      {"mid one past end", mid("abc", 4, 1), ""}, {"mid clipped at end", mid("abc", 2, 9), "bc"},
      {"mid zero count", mid("abc", 1, 0), ""},   {"mid last byte", mid("abc", 3, 1), "c"},
      {"mid of empty", mid("", 1, 1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  EXPECT_EQ(length("工程a"), 5);
}

// An empty needle matches at the start position if any text remains there. In the Chinese row
// three characters fill bytes 1 to 6, so the match is at 7.
TEST(TextSearch, FindGivesOneBasedPositionOrMinusOne) {
  struct Case {
    std::string text;
    std::string needle;
    int start;
    bool ignoreCase;
    int expected;
  } cases[] = {
      {"abc", "", 1, false, 1},
      {"", "", 1, false, -1},
      {"abc", "", 4, false, -1},   // the searched part is empty
      {"abc", "c", 4, false, -1},  // start beyond the end
      {"abc", "c", 0, false, 3},   // start below 1 counts as 1
      {"abc", "c", -5, false, 3},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", 2, false, 2},
      {"ABC", "b", 1, true, 2},
      {"ABC", "b", 1, false, -1},
      {"abc", "abcd", 1, false, -1},
      {"工程量计算表格", "计算", 1, false, 7},
      {kTrailA + "A", "A", 1, false, 3},  // not the trail byte at 2
      {kTrailA + "a", "a", 1, true, 3},   // folding never touches a trail byte
      {kTrailA, "A", 1, false, -1},
      {kTrailA, "a", 1, true, -1},
      {kTrailA + "A", "A", 2, false, 3},               // start on a trail byte
      {"\xB0\xA1\xB0\xA1", "\xA1\xB0", 1, false, -1},  // across a character boundary
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.text, c.needle, c.start, c.ignoreCase), c.expected)
        << "'" << c.needle << "' in '" << c.text << "' from " << c.start;
  }
}

// In "A" followed by 0x81 0x41 the last 0x41 byte is at 3, but it is a trail byte, so the answer
// is 1.
TEST(TextSearch, FindLastGivesTheLastWholeCharacterMatch) {
  struct Case {
    std::string text;
    std::string needle;
    bool ignoreCase;
    int expected;
  } cases[] = {
      {"abcabc", "bc", false, 5}, {"abc", "x", false, -1},        {"aXbx", "X", true, 4},
      {"aXbx", "X", false, 2},    {"A" + kTrailA, "A", false, 1}, {"甲乙甲乙", "甲", false, 5},
      {"", "a", false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findLast(c.text, c.needle, c.ignoreCase), c.expected) << c.text;
}

// A count of -1 means no limit. Text before the start is kept: from 3, "a,b,c" keeps its comma at
// 2 and becomes "a,b;c". Inserted text is not searched again, so "x" to "xx" ends after one
// replacement.
TEST(TextReplace, ReplacesFromStartAtMostCountTimes) {
  struct Case {
    const char* what;
    std::string text, needle, replacement;
    int start, count;
    // The opposite sense to the flag of find and findLast, which is true to ignore case.
    bool caseSensitive;
    std::string expected;
  } cases[] = {
      {"all", "a,b,c", ",", ";", 1, -1, true, "a;b;c"},
      {"removal", "a,b,c", ",", "", 1, -1, true, "abc"},
      {"from position 3", "a,b,c", ",", ";", 3, -1, true, "a,b;c"},
      {"once", "a,b,c", ",", ";", 1, 1, true, "a;b,c"},
      {"count zero", "a,b,c", ",", ";", 1, 0, true, "a,b,c"},
      {"ignoring case", "aAa", "a", "x", 1, -1, false, "xxx"},
      {"with case", "aAa", "a", "x", 1, -1, true, "xAx"},
      {"empty text", "", "a", "b", 1, -1, true, ""},
      {"empty needle", "abc", "", "x", 1, -1, true, "abc"},
      {"no overlap", "aaa", "aa", "b", 1, -1, true, "ba"},
      {"trail byte untouched", kTrailA + "A", "A", "b", 1, -1, true, kTrailA + "b"},
      {"trail byte untouched ignoring case", kTrailA + "a", "A", "b", 1, -1, false, kTrailA + "b"},
      {"chinese", "#引号a#引号", "#引号", "\"", 1, -1, true, "\"a\""},
      {"growing replacement", "x", "x", "xx", 1, -1, true, "xx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replace(c.text, c.needle, c.replacement, c.start, c.count, c.caseSensitive),
              c.expected)
        << c.what;
  }
}

// A delimiter at the end adds no empty last piece, though one at the start gives an empty first
// piece. When maxParts is reached the remainder is dropped: "a,b,c" with 2 loses "c".
TEST(TextSplit, PiecesBetweenDelimiters) {
  struct Case {
    const char* what;
    std::string text, delimiter;
    int maxParts;
    std::vector<std::string> expected;
  } cases[] = {
      {"adjacent and trailing", "a,,b,", ",", -1, {"a", "", "b"}},
      {"empty text", "", ",", -1, {}},
      {"no delimiter", "abc", ",", -1, {"abc"}},
      {"leading delimiter", ",a", ",", -1, {"", "a"}},
      {"only delimiter", ",", ",", -1, {""}},
      {"at most two", "a,b,c", ",", 2, {"a", "b"}},
      {"long delimiter", "a||b", "||", -1, {"a", "b"}},
      {"chinese delimiter", "甲，乙，丙", "，", -1, {"甲", "乙", "丙"}},
      {"trail byte is not a delimiter", kTrailA + "Ab", "A", -1, {kTrailA, "b"}},
      {"empty delimiter", "a,b", "", -1, {"a,b"}},
      {"line breaks", "x\r\ny\r\n", "\r\n", -1, {"x", "y"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(split(c.text, c.delimiter, c.maxParts), c.expected) << c.what;
}

// The end cannot be judged from the last two bytes alone: in x B0 A1 A1 they look like an
// ideographic space, but the first A1 belongs to the character before.
TEST(TextTrim, RemovesAsciiAndIdeographicSpacesOnly) {
  // One input is split into two literals because a hex escape would otherwise take the following
  // "a" as another digit.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\xA1\xA1"
       "a\xA1\xA1",
       "a"},
      {" \xA1\xA1 ", ""},
      {"", ""},
      {"\ta\t", "\ta\t"},
      {"啊\xA1\xA1", "啊"},  // 啊 is B0 A1: its trail byte is not half a space
      {"\xA1\xA1\xB0\xA1", "\xB0\xA1"},
      {"x\xB0\xA1\xA1", "x\xB0\xA1\xA1"},  // B0 A1 then a lone A1: no whole space at the end
  };
  for (const Case& c : cases) EXPECT_EQ(trim(c.text), c.expected) << c.text;
}

TEST(TextJoin, ConcatAndEqualsAreByteWise) {
  EXPECT_EQ(concat({"甲", "", "乙", "1"}), "甲乙1");
  EXPECT_EQ(concat(std::vector<Text>{"a", "b"}), "ab");
  EXPECT_TRUE(equals("工程", "工程"));
  EXPECT_FALSE(equals("a", "A"));
  // The explicit size gives the second text a real zero byte; a comparison stopping at zero would
  // call the two equal.
  EXPECT_FALSE(equals("a", std::string("a\0", 2)));
}

}  // namespace
}  // namespace varnock
