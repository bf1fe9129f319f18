/*
 * Checks the conversion between GBK text and UTF-16 little-endian bytes, first each direction
 * against fixed bytes, then both in a round trip.
 */
#include "web/request/wide_text.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace varnock {
namespace {

// In C++20 u8 literals have type char8_t, while the converter takes plain chars; the cast changes
// the type, not the bytes.
Text gbk(const char8_t* text) { return utf8ToGbk(reinterpret_cast<const char*>(text)); }

// The byte strings carry explicit lengths because they contain zeros. Empty text gives no bytes at
// all, not even a terminator.
TEST(AnsiToWide, Utf16LittleEndianWithOrWithoutTerminator) {
  struct Case {
    Text text;
    bool dropTerminator;
    Bytes expected;
  } cases[] = {
      {"Ab", false, Bytes("A\0b\0\0\0", 6)},
      {"Ab", true, Bytes("A\0b\0", 4)},
      {gbk(u8"中文"), false, Bytes("\x2d\x4e\x87\x65\0\0", 6)},
      {"", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansiToWide(c.text, c.dropTerminator), c.expected) << c.text;
  }
}

TEST(WideToAnsi, GbkTextCutAtTheFirstZero) {
  struct Case {
    Bytes utf16;
    Text expected;
  } cases[] = {
      {Bytes("\x2d\x4e\x87\x65", 4), gbk(u8"中文")},
      {Bytes("a\0b\0\0\0c\0", 8), "ab"},
      {Bytes("a\0b", 3), "a"},  // an odd last byte is no character
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wideToAnsi(c.utf16), c.expected);
  }
}

// Both forms must come back unchanged, since the way back stops at a zero or at the end of the
// bytes.
TEST(WideText, GbkTextSurvivesTheRoundTrip) {
  for (const Text& text : {gbk(u8"图集下载 http://srv/a?b=工程"), Text("plain ascii"), Text("")}) {
    EXPECT_EQ(wideToAnsi(ansiToWide(text)), text);
    EXPECT_EQ(wideToAnsi(ansiToWide(text, true)), text);
  }
}

}  // namespace
}  // namespace varnock
