/*
 * Checks that a page's declared charset is found within its first 1024 bytes and that the page
 * then comes back in GBK. The name lookup is tested by itself; the conversion gets the same body
 * twice, as text and as bytes, and must hand the text back unchanged when nothing is declared in
 * range or the name has no converter.
 */
#include "web/request/charset_step.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace varnock {
namespace {

Text utf8(const char8_t* text) { return Text(reinterpret_cast<const char*>(text)); }
Text gbk(const char8_t* text) { return utf8ToGbk(utf8(text)); }

TEST(DeclaredCharset, NameFromTheFirstMetaDeclaration) {
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<html><head><meta charset=\"utf-8\"></head>", "utf-8"},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">", "GB2312"},
      {"<meta http-equiv=Content-Type content=text/html;charset=big5>", "big5"},
      {"<meta charset='windows-1252'><meta charset=\"utf-8\">", "windows-1252"},
      {"<meta name=\"viewport\" content=\"width=device-width\">", ""},
      {"charset=utf-8 without a meta element", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(declaredCharset(c.page), c.expected) << c.page;
  }
}

TEST(DeclaredCharset, OnlyTheFirst1024BytesAreSearched) {
  // The whole element is 22 bytes and the part up to the name 15. After 1002 spaces it ends
  // exactly on byte 1024 and is found; after 1009 spaces the name would start at byte 1025,
  // outside the searched range.
  const Text meta = "<meta charset=\"utf-8\">";
  const Text upToName = "<meta charset=\"";
  EXPECT_EQ(declaredCharset(Text(1024 - meta.size(), ' ') + meta), "utf-8");
  // The 1024th byte is the quote before the name.
  EXPECT_EQ(declaredCharset(Text(1024 - upToName.size(), ' ') + meta), "");
}

TEST(CharsetStep, PageComesBackInGbk) {
  const Text utf8Page = utf8(u8"<meta charset=\"utf-8\"><p>工程量计算</p>");
  const Text gbkPage = gbk(u8"<meta charset=\"gb2312\"><p>工程量计算</p>");
  const Text gbkCapitals = gbk(u8"<meta charset=\"GBK\"><p>工程量计算</p>");
  // "中文" in Big5.
  const Text big5Page = "<meta charset=\"big5\"><p>\xA4\xA4\xA4\xE5</p>";
  const Text undeclared = utf8(u8"<p>工程量计算</p>");
  // The 1100 spaces alone exceed the searched range, so the UTF-8 bytes must stay as they are.
  const Text lateDeclaration = utf8(u8"<p>工程量</p>") + Text(1100, ' ') + "<meta charset=utf-8>";
  const Text unknownCharset = utf8(u8"<meta charset=\"x-no-such-set\"><p>工程</p>");

  struct Case {
    const char* what;
    Text body;
    Text expected;
  } cases[] = {
      {"UTF-8 declared: re-decoded", utf8Page, gbk(u8"<meta charset=\"utf-8\"><p>工程量计算</p>")},
      {"gb2312 declared: the body's own bytes", gbkPage, gbkPage},
      {"GBK in capitals goes through the converter to the same text", gbkCapitals, gbkCapitals},
      {"Big5 declared: re-decoded", big5Page, gbk(u8"<meta charset=\"big5\"><p>中文</p>")},
      {"nothing declared: undecoded", undeclared, undeclared},
      {"declared after 1024 bytes: undecoded", lateDeclaration, lateDeclaration},
      {"no converter for the name: undecoded", unknownCharset, unknownCharset},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pageInProgramCharset(textFromBytes(c.body), c.body), c.expected) << c.what;
  }
}

TEST(CharsetStep, ADecodedPageEndsAtItsFirstZeroByte) {
  // The length is given because the literal holds a zero byte: 20 bytes of declaration, "ab", the
  // zero and "cd" make 25.
  const Bytes withZero = Bytes("<meta charset=utf-8>ab\0cd", 25);
  EXPECT_EQ(pageInProgramCharset(textFromBytes(withZero), withZero.view()),
            "<meta charset=utf-8>ab");
}

}  // namespace
}  // namespace varnock
