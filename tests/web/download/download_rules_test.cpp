#include "web/download/download_rules.h"

#include <gtest/gtest.h>

namespace varnock::download {
namespace {

TEST(DownloadRules, UrlGivesNameExtensionAndRequestUrl) {
  struct Case {
    const char* url;
    bool http;
    const char* name;
    const char* extension;
    const char* requestUrl;
  } cases[] = {
      {"http://srv/dir/a b.pdf", true, "a b.pdf", ".pdf",
       "http://srv/%64%69%72%2F%61%20%62%2E%70%64%66"},
      {"https://srv/x.pdf", true, "x.pdf", ".pdf", "https://srv/%78%2E%70%64%66"},
      {"http://srv:8080/a.zip", true, "a.zip", ".zip", "http://srv:8080/%61%2E%7A%69%70"},
      {"http://srv", true, "srv", "http://srv", "http://srv"},
      {"http://srv/", true, "", "http://srv/", "http://srv/"},
      {"ftp://srv/a.pdf", false, "a.pdf", ".pdf", "ftp://srv/%61%2E%70%64%66"},
      {"HTTP://srv/a.pdf", false, "a.pdf", ".pdf", "HTTP://srv/%61%2E%70%64%66"},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(hasHttpScheme(c.url), c.http);
    EXPECT_EQ(lastPathPiece(c.url), c.name);
    EXPECT_EQ(extensionOf(c.url), c.extension);
    EXPECT_EQ(requestUrlFor(c.url), c.requestUrl);
  }
}

TEST(DownloadRules, EveryByteOfTheUtf8FormIsEncoded) {
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"a/b.pdf", "%61%2F%62%2E%70%64%66"},
      {"?", "%3F"},
      {"图集", "%E5%9B%BE%E9%9B%86"},
      // Bytes below 0x10 keep their leading zero, so that the escape stays readable.
      {"\t\n", "%09%0A"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeUrlPath(c.text), c.encoded) << c.text;
}

TEST(DownloadRules, FileNamesStayInsideTheirFolder) {
  struct Case {
    const char* link;
    const char* name;  // empty: refused
  } cases[] = {
      {"http://srv/files/atlas01.pdf", "atlas01.pdf"},
      {"http://srv/files/图集 01.pdf", "图集 01.pdf"},
      {"http://srv/get.php?id=3", "get.php"},
      {"http://srv/a.pdf?id=3&x=/y", "y"},
      {"http://srv/a.pdf#page=2", "a.pdf"},
      {"http://srv/..\\..\\evil.pdf", ".._.._evil.pdf"},
      {"http://srv/c:evil*.pdf", "c_evil_.pdf"},
      {"http://srv/a\"<b>|c.pdf", "a__b__c.pdf"},
      {"http://srv/a\tb\x7F.pdf", "a_b_.pdf"},
      // 0xDF 0x5C is one GBK character whose trail byte is "\": kept whole.
      {"http://srv/\xDF\x5C.pdf", "\xDF\x5C.pdf"},
      // 0x80 and 0xFF are single characters, and a lead byte before a byte that cannot
      // trail stands alone: the "\" after them is a separator, which would climb out.
      {"http://srv/\x80\\..\\..\\evil.exe", "\x80_.._.._evil.exe"},
      {"http://srv/\xFF\\..\\evil.exe", "\xFF_.._evil.exe"},
      {"http://srv/\x81:..\\evil.exe", "\x81_.._evil.exe"},
      {"http://srv/files/", ""},
      {"http://srv/.", ""},
      {"http://srv/..", ""},
      {"http://srv/.. .", ""},
      {"http://srv/?id=3", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fileNameForLink(c.link), c.name) << c.link;
}

TEST(DownloadRules, PercentIsTruncatedAndZeroWithoutTotal) {
  struct Case {
    std::int64_t downloaded;
    std::int64_t total;
    std::int64_t percent;
  } cases[] = {
      {1250, 1500, 83},
      {0, 0, 0},
      {500, 0, 0},
      {1500, 1500, 100},
      {1, 3, 33},
      {2, 3, 66},
      {6'000'000'000, 8'000'000'000, 75},
  };
  for (const Case& c : cases) EXPECT_EQ(percentOf(c.downloaded, c.total), c.percent);
}

TEST(DownloadRules, LengthsAreReadAs64BitNumbers) {
  EXPECT_EQ(parseLength("500"), 500);
  EXPECT_EQ(parseLength(" 5368709120 "), 5368709120LL);
  EXPECT_EQ(parseLength(""), std::nullopt);
  EXPECT_EQ(parseLength("12a"), std::nullopt);
  EXPECT_EQ(parseLength("-1"), std::nullopt);
  EXPECT_EQ(parseLength("9999999999999999999999"), std::nullopt);
}

TEST(DownloadRules, HeadersEndWithTheRangeFromTheOffset) {
  const Text headers = requestHeaders(1000);
  EXPECT_EQ(headers.substr(headers.rfind("\r\n") + 2), "Range:bytes=1000-");
  EXPECT_EQ(requestHeaders(0).substr(requestHeaders(0).rfind("\r\n") + 2), "Range:bytes=0-");
  EXPECT_EQ(headers.substr(0, 37), "Accept: */*\r\nAccept-Language: zh-cn\r\n");
}

TEST(DownloadRules, ResponsesAreJudgedAgainstTheResumeOffset) {
  using A = ResponseAction;
  struct Case {
    int status;
    const char* contentRange;
    std::int64_t offset;
    ResponseAction action;
  } cases[] = {
      {206, "bytes 1000-1499/1500", 1000, A::Append},
      {206, "bytes 0-1499/1500", 0, A::Append},
      {206, "bytes 0-1499/1500", 1000, A::Refuse},  // a range at another offset
      {206, "bytes 1000-1499/*", 1000, A::Append},
      {206, "", 1000, A::Refuse},
      {206, "bytes junk", 1000, A::Refuse},
      {200, "", 0, A::Append},
      {200, "", 1000, A::Restart},  // Range ignored
      {416, "bytes */1500", 1500, A::AlreadyComplete},
      {416, "bytes */2000", 1500, A::Refuse},
      {416, "", 1500, A::Refuse},
      {404, "", 1000, A::Refuse},
      {404, "", 0, A::Refuse},
      {500, "", 0, A::Refuse},
      {301, "", 0, A::Refuse},
      {0, "", 0, A::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decideResponse(c.status, c.contentRange, c.offset), c.action)
        << c.status << " " << c.contentRange << " at " << c.offset;
  }
}

TEST(DownloadRules, OnlyAResumeCarriesTheValidatorAsIfRange) {
  struct Case {
    std::int64_t offset;
    const char* validator;
    const char* lastLines;  // the end of the headers
  } cases[] = {
      {1000, "\"atlas-2-v0\"", "\r\nIf-Range: \"atlas-2-v0\"\r\nRange:bytes=1000-"},
      {1000, "Mon, 01 Jan 2024 00:00:00 GMT",
       "\r\nIf-Range: Mon, 01 Jan 2024 00:00:00 GMT\r\nRange:bytes=1000-"},
      {0, "\"atlas-2-v0\"", "\r\nRange:bytes=0-"},  // the whole file needs no condition
      {1000, "", "1.1.4322)\r\nRange:bytes=1000-"},
  };
  for (const Case& c : cases) {
    const Text headers = requestHeaders(c.offset, c.validator);
    const Text end = c.lastLines;
    ASSERT_GE(headers.size(), end.size());
    EXPECT_EQ(headers.substr(headers.size() - end.size()), end) << c.offset << " " << c.validator;
  }
}

TEST(DownloadRules, ResumeValidatorIsAStrongTagElseTheDateElseNone) {
  const char* date = "Mon, 01 Jan 2024 00:00:00 GMT";
  struct Case {
    const char* etag;
    const char* lastModified;
    const char* validator;
  } cases[] = {
      {"\"atlas-2-v0\"", date, "\"atlas-2-v0\""},
      {"\"atlas-2-v0\"", "", "\"atlas-2-v0\""},
      {" \"atlas-2-v0\" ", "", "\"atlas-2-v0\""},
      {"W/\"atlas-2-v0\"", date, date},  // If-Range takes no weak tag
      {"W/\"atlas-2-v0\"", "", ""},
      {"", date, date},
      {"", "Monday, 01-Jan-24 00:00:00 GMT", "Monday, 01-Jan-24 00:00:00 GMT"},
      {"", "", ""},
      // Not a tag: no quotes, or an opening one only.
      {"atlas-2-v0", date, date},
      {"\"atlas-2-v0", "", ""},
      // Nothing but printable ASCII goes back into a header line.
      {"\"a\"\r\nX-Injected: 1", date, date},
      {"\"\xCD\xBC\"", date, date},
      {"", "Mon, 01 Jan 2024\r\nX-Injected: 1", ""},
      {"", "Mon,\t01 Jan 2024 00:00:00 GMT", ""},
      {"", "\"atlas-2-v0\"", ""},  // a date field that is no date
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resumeValidator(c.etag, c.lastModified), c.validator)
        << c.etag << " | " << c.lastModified;
  }
}

TEST(DownloadRules, ResumeMarkReadsBackWhatWasWritten) {
  const ResumeMark marks[] = {
      {"\"atlas-2-v0\"", 1500},
      {"Mon, 01 Jan 2024 00:00:00 GMT", 5368709120LL},
      {"", 1500},
      {"\"atlas-2-v0\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const ResumeMark& mark : marks) {
    const ResumeMark back = readResumeMark(resumeMarkText(mark));
    EXPECT_EQ(back.validator, mark.validator);
    EXPECT_EQ(back.total, mark.total) << mark.validator;
  }
  // The mark outlives the program that wrote it: its form stays the same.
  EXPECT_EQ(resumeMarkText({"\"atlas-2-v0\"", 1500}), "\"atlas-2-v0\"\n1500\n");
}

TEST(DownloadRules, TextThatIsNoWholeMarkGivesAnEmptyOne) {
  const char* texts[] = {
      "",
      "\"atlas-2-v0\"",      // cut short before its first line ended
      "\"atlas-2-v0\"\n15",  // ... or its second
      "\"atlas-2-v0\"\n1500\nmore\n",
      "\"atlas-2-v0\"\n15x0\n",
      "\"atlas-2-v0\"\r\n1500\r\n",  // edited into other line ends
      "W/\"atlas-2-v0\"\n1500\n",    // a weak tag is never sent back
      "\"a\"\rX-Injected: 1\n1500\n",
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n",  // the bytes of an atlas, not of a mark
      "\xFF\xFE\n\n",
  };
  for (const char* text : texts) {
    const ResumeMark mark = readResumeMark(text);
    EXPECT_EQ(mark.validator, "") << text;
    EXPECT_EQ(mark.total, std::nullopt) << text;
  }
}

TEST(DownloadRules, ResumeMarkSitsBesideThePartialFileWithItsEnding) {
  struct Case {
    const char* partialFile;
    const char* markFile;
  } cases[] = {
      {"C:\\Varnock\\TJ\\16G101-2.pdf.part", "C:\\Varnock\\TJ\\16G101-2.pdf.meta.part"},
      {"C:\\Varnock\\TJ\\\xCD\xBC\xBC\xAF.pdf.part",
       "C:\\Varnock\\TJ\\\xCD\xBC\xBC\xAF.pdf.meta.part"},
      {"Z:\\work\\atlas.pdf", "Z:\\work\\atlas.meta.pdf"},
      {"atlas.pdf", "atlas.meta.pdf"},
      {"C:\\TJ\\atlas", "C:\\TJ\\atlas.meta"},
      // A dot in a folder's name is no extension of the file.
      {"C:\\v1.2\\atlas", "C:\\v1.2\\atlas.meta"},
      {"Z:/tmp/v1.2/atlas", "Z:/tmp/v1.2/atlas.meta"},
  };
  for (const Case& c : cases) EXPECT_EQ(resumeMarkPath(c.partialFile), c.markFile);
}

// A resume from a mark: with a validator the server's If-Range decides (nothing expected of
// the length); without one, any answer for a whole file of another length means another file.
TEST(DownloadRules, ResumeFromAMarkStartsAgainWhenTheFileChanged) {
  using A = ResponseAction;
  struct Case {
    int status;
    const char* contentRange;
    std::int64_t offset;
    std::optional<std::int64_t> expectedTotal;
    ResponseAction action;
  } cases[] = {
      {206, "bytes 1000-1499/1500", 1000, 1500, A::Append},
      {206, "bytes 1000-1999/2000", 1000, 1500, A::FileChanged},  // longer
      {206, "bytes 1000-1199/1200", 1000, 1500, A::FileChanged},  // shorter, past the cut
      {206, "bytes 1000-1499/*", 1000, 1500, A::FileChanged},     // cannot tell
      {206, "bytes 1000-1999/2000", 1000, std::nullopt, A::Append},
      {206, "bytes 0-1499/1500", 1000, 1500, A::Refuse},
      {200, "", 1000, 1500, A::Restart},  // If-Range no longer names the file
      {200, "", 1000, std::nullopt, A::Restart},
      {416, "bytes */1500", 1500, 1500, A::AlreadyComplete},
      {416, "bytes */900", 1000, 1500, A::FileChanged},   // shorter than the cut
      {416, "bytes */1000", 1000, 1500, A::FileChanged},  // as long as the cut: not complete
      {416, "bytes */900", 1000, std::nullopt, A::Refuse},
      {416, "", 1000, 1500, A::Refuse},
      {404, "", 1000, 1500, A::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decideResponse(c.status, c.contentRange, c.offset, c.expectedTotal), c.action)
        << c.status << " " << c.contentRange << " at " << c.offset << " of "
        << c.expectedTotal.value_or(-1);
  }
}

TEST(DownloadRules, UnixSecondsCountFromEightOClockOfTheFirstDay) {
  struct Case {
    LocalDateTime local;
    std::int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 8, 0, 0}, 0},
      {{1970, 1, 1, 0, 0, 0}, -8 * 3600},
      {{2024, 3, 5, 9, 7, 12}, 1709600832},
      {{2000, 2, 29, 23, 59, 59}, 951839999},
      {{2106, 2, 7, 14, 28, 16}, 4294967296LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unixSecondsUtc8(c.local), c.seconds) << c.seconds;
    const LocalDateTime back = localTimeFromUnixSecondsUtc8(c.seconds);
    EXPECT_EQ(dateTimeToText(back), dateTimeToText(c.local));
  }
}

}  // namespace
}  // namespace varnock::download
