/*
 * Checks the text helpers behind a web request: building the request header block, reading one
 * header value, cutting text after a marker, reading status and Location lines, and joining
 * cookies. Most tests walk a table of cases and print the case that failed. The header block cases
 * put their expected text together from shared default lines, so a changed default is edited once
 * here. Nothing is shared between tests except these constants and the joining helper.
 */
#include "web/request/request_texts.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// The default lines are compared byte for byte with what the builder emits, spaces and punctuation
// included.
constexpr const char* kDefaultAgentLine =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
constexpr const char* kDefaultAcceptLine = "Accept: text/html, application/xhtml+xml, */*";
constexpr const char* kDefaultEncodingLine = "Accept-Encoding: gbk, GB2312";
constexpr const char* kDefaultLanguageLine = "Accept-Language: zh-cn";
constexpr const char* kDefaultCacheLine = "Cache-Control: no-cache";
constexpr const char* kFormTypeLine = "Content-Type: application/x-www-form-urlencoded";

// Puts CR LF between parts but none after the last, so a case that expects a closing CR LF adds it
// by hand. For example "A: 1" and "B: 2" give "A: 1\r\nB: 2".
Text lines(std::initializer_list<std::string_view> parts) {
  Text joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += "\r\n";
    joined += part;
  }
  return joined;
}

TEST(RequestHeaderBlock, DefaultsAndCallerHeaders) {
  // Kept apart from the agent line because a caller's own User-Agent line goes in front of these
  // four.
  const Text defaultsAfterAgent =
      lines({kDefaultAcceptLine, kDefaultEncodingLine, kDefaultLanguageLine, kDefaultCacheLine});
  // The second part is itself four joined lines, so this yields five lines in all.
  const Text allDefaults = lines({kDefaultAgentLine, defaultsAfterAgent});

  struct Case {
    const char* what;
    Text headers;
    // As the labels show, 0 is GET and 1 is POST; 8 stands for a number without a verb of its own.
    int method;
    Text cookies;
    // With this set, missing defaults are filled in; without it, only the caller's lines and the
    // cookies can appear.
    bool complete;
    // With this set, names are recased ("x-a" becomes "X-A") and lines without a colon go. It also
    // affects the end of a completed block: only the unnormalised one closes with CR LF when there
    // are no cookies.
    bool normalize;
    Text expected;
  } cases[] = {
      {"GET with every default: five lines, no final CR LF", "", 0, "", true, true, allDefaults},
      {"unknown method 8 gets the GET defaults", "", 8, "", true, true, allDefaults},
      {"POST adds the form content type before Cache-Control", "", 1, "", true, true,
       lines({kDefaultAgentLine, kDefaultAcceptLine, kDefaultEncodingLine, kDefaultLanguageLine,
              kFormTypeLine, kDefaultCacheLine})},
      {"a caller's user-agent replaces the default and is normalised", "user-agent: X", 0, "", true,
       true, lines({"User-Agent: X", defaultsAfterAgent})},
      {"a caller's Accept replaces the default Accept only", "accept: text/plain", 0, "", true,
       true,
       lines({"Accept: text/plain", kDefaultAgentLine, kDefaultEncodingLine, kDefaultLanguageLine,
              kDefaultCacheLine})},
      {"a caller's Content-Type suppresses the form type of a POST",
       "Content-Type: application/json", 1, "", true, true,
       lines({"Content-Type: application/json", allDefaults})},
      {"without normalising, names stay as given and the block ends in CR LF", "user-agent: X", 0,
       "", true, false, lines({"user-agent: X", defaultsAfterAgent}) + "\r\n"},
      {"nothing completed: the caller's lines alone", "x-a: 1\r\nx-b: 2", 0, "", false, true,
       "X-A: 1\r\nX-B: 2"},
      {"nothing completed and nothing given: an empty block", "", 0, "", false, true, ""},
      {"cookies become a Cookie line closed by CR LF", "", 0, "a=1; b=2", true, true,
       allDefaults + "\r\nCookie: a=1; b=2\r\n"},
      {"cookies that carry their own name are sent as given", "", 0, "Cookie: a=1", true, true,
       allDefaults + "\r\nCookie: a=1\r\n"},
      {"a caller's Cookie header takes the place of the cookies", "cookie: z=9", 0, "a=1", false,
       true, "Cookie: z=9"},
      {"cookies alone make a block of one line", "", 0, "a=1", false, true, "Cookie: a=1\r\n"},
      {"a block ending in CR LF gets no empty line before the cookies", "x-a: 1", 0, "a=1", false,
       false, "x-a: 1\r\nCookie: a=1\r\n"},
      {"a keep-alive Connection line is dropped", "Connection: keep-alive\r\nX-A: 1", 0, "", false,
       true, "X-A: 1"},
      {"a keep-alive line that ends the block stays", "X-A: 1\r\nConnection: keep-alive", 0, "",
       false, true, "X-A: 1\r\nConnection: keep-alive"},
      {"other Connection values stay", "Connection: close\r\nX-A: 1", 0, "", false, true,
       "Connection: close\r\nX-A: 1"},
      {"lines without a colon are dropped by normalising", "junk\r\nx-a:1", 0, "", false, true,
       "X-A:1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildRequestHeaders(c.headers, c.method, c.cookies, c.complete, c.normalize),
              c.expected)
        << c.what;
  }
}

TEST(RequestHeaderBlock, DefaultsAreSuppressedBySearchTextAnywhereIgnoringCase) {
  // "ACCEPT-LANGUAGE: " inside another line still counts as present.
  const Text block = buildRequestHeaders("X-Note: ACCEPT-LANGUAGE: en", 0, "", true, true);
  // Searches for the full default with its zh-cn value, which the caller's "en" text cannot match,
  // so a hit could only come from an added default.
  EXPECT_EQ(block.find(kDefaultLanguageLine), Text::npos) << block;
  // Shows that completion was still active, so the absent language line is due to the search
  // alone.
  EXPECT_NE(block.find(kDefaultAgentLine), Text::npos) << block;
}

// The name is matched with case at the start of a line, and the first such line wins. Within that
// line the cut is made after the last "name: ", which is why the fifth case gives "b" and not "a
// Connection: b". No match gives empty text, not an error.
TEST(HeaderValue, FirstLineThatBeginsWithTheName) {
  struct Case {
    const char* block;
    const char* name;
    const char* expected;
  } cases[] = {
      {"Connection: keep-alive\r\nX: 1", "Connection", "keep-alive"},
      {"X: 1\r\nConnection: close\r\nConnection: keep-alive", "Connection", "close"},
      {"connection: keep-alive", "Connection", ""},        // matched with case
      {"Connection:keep-alive", "Connection", ""},         // no ": " after the name
      {"Connection: a Connection: b", "Connection", "b"},  // last "name: " of that line
      {"X-Connection: keep-alive", "Connection", ""},      // the line must begin with it
      {"", "Connection", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(headerValue(c.block, c.name), c.expected) << c.block;
  }
}

// A missing marker gives empty text, not the whole input, so "abc" and "a/b/" both give "" for "/"
// and the result alone cannot tell them apart.
TEST(TextAfterLast, TextAfterTheLastMarker) {
  struct Case {
    const char* text;
    const char* marker;
    const char* expected;
  } cases[] = {
      {"a/b/c", "/", "c"},     {"a/b/", "/", ""}, {"abc", "/", ""},
      {"k=v; k=w", "k=", "w"}, {"", "/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAfterLast(c.text, c.marker), c.expected) << c.text << " " << c.marker;
  }
}

// GBK trail bytes overlap ASCII, so a plain byte search would stop at the second 0x5C and return
// just "c". The literals are split after \x5c because a following "c" is a hex digit and would be
// read as part of the escape.
TEST(TextAfterLast, NeverMatchesInsideADoubleByteCharacter) {
  // "\x81\x5c" is one GBK character whose trail byte is a backslash.
  EXPECT_EQ(textAfterLast("a\\b\x81\x5c"
                          "c",
                          "\\"),
            "b\x81\x5c"
            "c");
}

TEST(ResponseLines, StatusAndLocation) {
  // The status is what follows the protocol version on the first line, code and reason together. A
  // missing reason leaves the bare code, and text too short for a status line gives "".
  EXPECT_EQ(statusFromHeaderBlock("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n"), "200 OK");
  EXPECT_EQ(statusFromHeaderBlock("HTTP/1.0 404 Not Found\r\n"), "404 Not Found");
  EXPECT_EQ(statusFromHeaderBlock("HTTP/1.1 302"), "302");
  EXPECT_EQ(statusFromHeaderBlock("short"), "");

  // The name matches in any case, but it must start the line and be followed by a colon and a
  // space.
  struct Case {
    const char* line;
    bool isLocation;
    const char* expected;
  } cases[] = {
      {"Location: http://srv/next", true, "http://srv/next"},
      {"location: /x", true, "/x"},
      {"LOCATION: /y", true, "/y"},
      {"Content-Location: /z", false, ""},
      {"Location:/w", false, ""},
  };
  for (const Case& c : cases) {
    // The preset value proves that a line which is not a Location leaves the output untouched.
    Text location = "before";
    EXPECT_EQ(locationFromLine(c.line, location), c.isLocation) << c.line;
    EXPECT_EQ(location, c.isLocation ? c.expected : "before") << c.line;
  }
}

// A separator is added only when the held text lacks one and there is something to append, so
// "x=0" plus "" stays "x=0".
TEST(ResponseCookies, ItemsAreAppendedAfterWhatIsHeld) {
  struct Case {
    const char* held;
    const char* items;
    const char* expected;
  } cases[] = {
      {"", "a=1; b=2; ", "a=1; b=2; "},
      {"x=0; ", "a=1; ", "x=0; a=1; "},
      {"x=0", "a=1; ", "x=0; a=1; "},  // never "x=0a=1"
      {"x=0", "", "x=0"},
  };
  for (const Case& c : cases) {
    // The helper edits its argument in place, so each case starts from a fresh copy.
    Text held = c.held;
    appendCookieItems(held, c.items);
    EXPECT_EQ(held, c.expected) << c.held << " + " << c.items;
  }
}

}  // namespace
}  // namespace varnock
