/*
 * Checks the search for text between two markers in double-byte text, where a marker's bytes may
 * also turn up inside or across other characters. One table covers the choice of markers, and a
 * second test covers the optional start position and the ignoring of case.
 */
#include "web/fetch/extract_between.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// A missing start or end marker gives empty text, the same as two markers side by side. In the
// markers, #引号 stands for a double quote, so "href=#引号" matches href=" in the page.
TEST(ExtractBetween, TextBetweenFirstStartAndNextEnd) {
  struct Case {
    const char* name;
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
  } cases[] = {
      {"version between hashes", "v #1.2# tail", "#", "#", "1.2"},
      {"only one marker", "v #1.2 tail", "#", "#", ""},
      {"no marker", "nothing here", "#", "#", ""},
      {"markers side by side", "a##b", "#", "#", ""},
      {"quote placeholder", "<a href=\"word\">", "href=#引号", "#引号", "word"},
      {"first pair wins", "！http://a/！ later ！x！", "！", "！", "http://a/"},
      {"end searched after start", "E S mid E", "S", "E", " mid "},
      {"no trimming", "[ x ]", "[", "]", " x "},
      {"empty text", "", "#", "#", ""},
      {"empty start found at start", "abc", "", "c", "ab"},
      // "#" cannot be a trail byte, but "@" (0x40) can: the B0 40 character is skipped.
      {"single-byte marker inside double-byte char",
       "\xB0\x40"
       "ab@cd@",
       "@", "@", "cd"},
      // B5 B1 is "当"; here it straddles the two characters A1 B5 and B1 A1.
      {"double-byte marker across a boundary",
       "\xA1\xB5\xB1\xA1"
       "当X线",
       "当", "线", "X"},
      {"end marker across a boundary",
       "当a\xA1\xCF\xDF\xA1"
       "b线",
       "当", "线",
       "a\xA1\xCF\xDF\xA1"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractBetween(c.text, c.start, c.end), c.expected) << c.name;
  }
}

TEST(ExtractBetween, StartPositionAndCase) {
  // Positions count from 1: from 3 the search meets the closing "#" of "#a#" first and returns the
  // space before "#b#". A negative position searches from the beginning, one past the end finds
  // nothing.
  EXPECT_EQ(extractBetween("#a# #b#", "#", "#", 3), " ");
  EXPECT_EQ(extractBetween("#a# #b#", "#", "#", 5), "b");
  EXPECT_EQ(extractBetween("#a#", "#", "#", -3), "a");
  EXPECT_EQ(extractBetween("#a#", "#", "#", 9), "");
  EXPECT_EQ(extractBetween("<TITLE>Hi</Title>", "<title>", "</title>"), "");
  EXPECT_EQ(extractBetween("<TITLE>Hi</Title>", "<title>", "</title>", 1, true), "Hi");
}

}  // namespace
}  // namespace varnock
