/*
 * Checks the text functions behind page requests: taking a URL apart, tidying a header block, and
 * carrying cookies from a response into the next request. For cookies, the Set-Cookie lines are
 * collected into one "; " separated list, which can then be merged with the cookies sent before.
 * Each test runs a table or a few literal calls and compares exact text, with no state shared
 * between tests.
 */
#include "web/fetch/header_text.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// The host comes back in lower case while the path keeps its case, since servers may tell paths
// apart by it. Without a port in the URL the scheme decides, 443 for https and 80 otherwise, even
// when no scheme is given.
TEST(UrlParts, HostPortAndPathOfEachUrlShape) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://srv/", "srv", 80, "/"},
      {"http://srv", "srv", 80, "/"},
      {"https://srv", "srv", 443, "/"},
      {"http://srv:81/x", "srv", 81, "/x"},
      {"http://srv/X?y=1", "srv", 80, "/X?y=1"},
      {"HTTP://Srv:8080/a?b", "srv", 8080, "/a?b"},
      {"HTTPS://Srv/Down/File.PDF", "srv", 443, "/Down/File.PDF"},
      {"srv/page", "srv", 80, "/page"},
      {"http://127.0.0.1:18080/test/online.asp", "127.0.0.1", 18080, "/test/online.asp"},
      // Hosts that also occur inside the scheme name still give the path after the host.
      {"http://h/x", "h", 80, "/x"},
      {"https://tp:8443/a/b", "tp", 8443, "/a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(urlHost(c.url), c.host);
    EXPECT_EQ(urlPort(c.url), c.port);
    EXPECT_EQ(urlPath(c.url), c.path);
  }
}

// The bytes A1 A1 are the full-width space of GBK and are trimmed like ordinary spaces.
TEST(TextAfterColon, TrimmedRestAfterFirstColon) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"user-agent: MyAgent", "MyAgent"},      {"a:b:c", "b:c"}, {"Name:  spaced  ", "spaced"},
      {"Name:\xA1\xA1value\xA1\xA1", "value"}, {"no colon", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAfterColon(c.text), c.expected) << c.text;
  }
}

// Empty text has two meanings here: the marker is absent, or it stands at the very beginning.
TEST(TextBefore, TextBeforeFirstMarkerMatchedWithCase) {
  struct Case {
    const char* text;
    const char* marker;
    const char* expected;
  } cases[] = {
      {"Set-Cookie: a=1; path=/", ": ", "Set-Cookie"},
      {"a=b=c", "=", "a"},
      {"abc", "x", ""},
      {"ABC", "b", ""},
      {"=first", "=", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textBefore(c.text, c.marker), c.expected) << c.text;
  }
}

// Only the name before the colon changes, so "text/html-x" keeps its small x. Lines are joined
// again with CRLF between them and none at the end, and blank lines vanish with the others that
// lack a colon.
TEST(NormalizeHeaderNames, CapitalisesNamePartsAndDropsLinesWithoutColon) {
  struct Case {
    const char* block;
    const char* expected;
  } cases[] = {
      {"user-agent: x\r\nx-requested-with:y\r\njunk", "User-Agent: x\r\nX-Requested-With:y"},
      {"content-type:a", "Content-Type:a"},
      {"no colon here", ""},
      {"", ""},
      {"accept: text/html-x\r\n", "Accept: text/html-x"},
      {"x-: v", "X-: v"},
      {"a--b: lower-case-value", "A--B: lower-case-value"},
      {"1abc: v\r\n\r\n\r\ncookie: a=b", "1abc: v\r\nCookie: a=b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeHeaderNames(c.block), c.expected) << c.block;
  }
}

TEST(SetCookieCollection, KeepsTheItemOfEachSetCookieLineWithoutAttributes) {
  struct Case {
    const char* headers;
    const char* expected;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2; "},
      {"Set-Cookie: sid=xyz; expires=Wed, 01 Jan 2031 00:00:00 GMT; HttpOnly", "sid=xyz; "},
      // Only the exact name with ": " counts.
      {"set-cookie: a=1\r\nSet-Cookie:b=2\r\nX-Set-Cookie: c=3", ""},
      {"Content-Type: text/html\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collectSetCookies(c.headers), c.expected) << c.headers;
  }
  // The collected list ends each item with "; ", the last one too, so that final separator has to
  // be taken off separately.
  EXPECT_EQ(withoutFinalCookieSeparator("a=1; b=2; "), "a=1; b=2");
  EXPECT_EQ(withoutFinalCookieSeparator(""), "");
}

// Cookies are matched by name and the received value wins. For sent "a=1; b=2" and received "b=3;
// c=deleted", b=3 comes first, c is dropped, the sent b=2 gives way, and a=1 follows. Of two sent
// items with one name, the first stays.
TEST(MergeCookies, ReceivedFirstThenSurvivingSentItems) {
  struct Case {
    const char* sent;
    const char* received;
    const char* expected;
  } cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
      {"a=1;", "", "a=1"},
      {"", "x=1; y=2", "x=1; y=2"},
      {"a=1; a=2; b=5", "c=3", "c=3; a=1; b=5"},
      {"  a=1  ", "a=9;", "a=9"},
      {"s=deleted", "", ""},
      {"k=v", "k=v; k=v", "k=v"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mergeCookies(c.sent, c.received), c.expected)
        << "sent '" << c.sent << "' received '" << c.received << "'";
  }
}

TEST(CookieName, TrimmedNameOrWholeItem) {
  EXPECT_EQ(cookieName(" sid = abc"), "sid");
  EXPECT_EQ(cookieName("flag"), "flag");
  EXPECT_EQ(cookieName("a=b=c"), "a");
  EXPECT_EQ(cookieName("=v"), "");
}

// Whole items are compared, with case. In "a,b,a,,c," the second a goes, the empty item in the
// middle stays, and the trailing separator is lost.
TEST(RemoveDuplicateItems, KeepsFirstOccurrenceInOrder) {
  struct Case {
    const char* text;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"x=1; y=2; x=1", "; ", "x=1; y=2"},
      {"a,b,a,,c,", ",", "a,b,,c"},
      {"x=1; X=1", "; ", "x=1; X=1"},
      {"", "; ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removeDuplicateItems(c.text, c.separator), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace varnock
