#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"
#include "text/codepage_backend.h"
#include "text/codepage_table.h"

namespace varnock {
namespace {

TEST(CodePage, GbkAndUtf16RoundTrip) {
  struct Case {
    std::string gbk;
    std::u16string utf16;
  } cases[] = {
      {"工程量计算表格", u"工程量计算表格"},
      {"a1 \r\n", u"a1 \r\n"},
      {"\xA1\xA1", u"\u3000"},                // ideographic space
      {"\xA3\xB1\xA3\xB2", u"\uFF11\uFF12"},  // full-width digits
      {"", u""},
      {"鸣谢：图集下载", u"鸣谢：图集下载"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkToUtf16(c.gbk), c.utf16) << c.gbk;
    EXPECT_EQ(utf16ToGbk(c.utf16), c.gbk) << c.gbk;
  }
}

// The table, made from whole rows of characters at once, says for every pair of bytes what the
// platform says when asked for that pair alone.
TEST(CodePage, GbkPairTableAgreesWithThePlatformForEveryPair) {
  GbkPairTable& table = GbkPairTable::get();
  int characters = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::u16string alone;
      const bool one = codepage_backend::decodeStrict(codepage_backend::kGbk,
                                                      std::string_view(pair, 2), alone) &&
                       alone.size() == 1;
      const char16_t unit =
          table.unit(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      ASSERT_EQ(unit, one ? alone[0] : 0) << std::hex << lead << " " << trail;
      characters += unit != 0;
    }
  }
  EXPECT_GT(characters, 21000);  // GBK has 21,886 characters, besides the user-defined ones
  EXPECT_EQ(table.unit(0xD6, 0xD0), u'中');
}

TEST(CodePage, InvalidGbkBecomesReplacementCharacters) {
  struct Case {
    std::string gbk;
    std::u16string utf16;
  } cases[] = {
      {"a\xB0", u"a\uFFFD"},  // lead byte with nothing after it
      {"\xFF"
       "b",
       u"\uFFFDb"},
      {"中\xFF中", u"中\uFFFD中"},
  };
  for (const Case& c : cases) EXPECT_EQ(gbkToUtf16(c.gbk), c.utf16) << c.gbk;
}

TEST(CodePage, CharactersGbkLacksBecomeQuestionMarksButTheYenSign) {
  struct Case {
    std::u16string utf16;
    std::string gbk;
  } cases[] = {
      {u"a\U0001F600b", "a?b"},              // one mark for a surrogate pair
      {u"\u0E01中", "?中"},                  // Thai
      {std::u16string{0xD800, u'a'}, "?a"},  // lone surrogate
      {std::u16string{u'a', 0xDC00}, "a?"},
      {u"\u00A51,234",
       "\xA3\xA4"
       "1,234"},  // the yen sign as GBK writes it: ￥
  };
  for (const Case& c : cases) EXPECT_EQ(utf16ToGbk(c.utf16), c.gbk);
}

TEST(CodePage, Utf8ToGbkAndBack) {
  EXPECT_EQ(utf8ToGbk("\xE5\xB7\xA5\xE7\xA8\x8B a"), "工程 a");
  EXPECT_EQ(gbkToUtf8("工程 a"), "\xE5\xB7\xA5\xE7\xA8\x8B a");
  EXPECT_EQ(gbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");  // invalid GBK becomes U+FFFD
}

TEST(CodePage, DeclaredCharsetsDecodeToGbk) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"utf-8", "\xE5\xB7\xA5\xE7\xA8\x8B", "工程"},
      {"UTF-8",
       "\xEF\xBB\xBF"
       "a\xE4\xB8\xAD",
       "a中"},  // byte-order mark dropped
      {"utf8",
       "a\xC0\xAF"
       "b",
       "a??b"},                          // overlong form
      {"utf-8", "\xE4\xB8", "??"},       // cut short
      {"utf-8", "\xED\xA0\x80", "???"},  // encoded surrogate
      {"GBK", std::string("\xB9\xA4\0x", 4), std::string("\xB9\xA4\0x", 4)},
      {"gb2312", "工程", "工程"},
      {"big5", "\xA4\xA4\xA4\xE5", "中文"},
      {"gb18030",
       "\xD6\xD0\x81\x30\x81\x30"
       "a",
       "中?a"},                                              // U+0080 has no GBK form
      {"GB18030", "\x95\x32\x82\x36\xD6\xD0", "?中"},        // U+20000, a four-byte form
      {"iso-8859-1", "caf\xE9", "caf\xA8\xA6"},              // é exists in GBK (pinyin)
      {"Windows-1252", "\x93hi\x94", "\xA1\xB0hi\xA1\xB1"},  // curly quotes
      {"us-ascii", "plain", "plain"},
      {"utf-16le", std::string("a\0\x2D\x4E", 4), "a中"},
      {"UTF-16BE", std::string("\0a\x4E\x2D", 4), "a中"},
      {"utf-16", std::string("\xFE\xFF\0a", 4), "a"},
      {"utf-16",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       "a"},
      {"utf-16le", "a", "?"},  // odd byte count
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(convertToGbk(c.charset, c.bytes, out)) << c.charset;
    EXPECT_EQ(out, c.expected) << c.charset << ": " << c.bytes;
  }
}

TEST(CodePage, UnknownCharsetIsRefused) {
  for (const char* name : {"klingon", "", "utf-9", "gbk "}) {
    std::string out = "untouched";
    EXPECT_FALSE(convertToGbk(name, "abc", out)) << name;
    EXPECT_EQ(out, "untouched");
  }
}

}  // namespace
}  // namespace varnock
