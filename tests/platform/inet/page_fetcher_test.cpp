// Runs the WinInet page fetcher and the service requests against the http-fixture server on
// 127.0.0.1 (started by CTest); its /record paths answer with the exact request bytes.
#include "platform/inet/page_fetcher.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/inet/inet_executor.h"
#include "web/fetch/service_protocol.h"

namespace varnock {
namespace {

// The base has no trailing slash, so paths appended to it must begin with one.
const Text kBase = "http://127.0.0.1:" + std::to_string(VARNOCK_FIXTURE_PORT);
// The tests use this port as one where nothing listens, to get a failed connection.
const Text kClosedBase = "http://127.0.0.1:" + std::to_string(VARNOCK_CLOSED_PORT);

struct RecordedRequest {
  Text requestLine;
  std::vector<Text> headerLines;
  Bytes body;
};

// The fixture answers with the request it recorded: a page fetched as text or as bytes.
RecordedRequest parseRecorded(std::string_view raw) {
  RecordedRequest recorded;
  const std::size_t headEnd = raw.find("\r\n\r\n");
  // Without a blank line headEnd is npos, so substr takes the whole input as the head and the body
  // stays empty.
  const Text head(raw.substr(0, headEnd));
  if (headEnd != std::string_view::npos) {
    const std::string_view body = raw.substr(headEnd + 4);
    recorded.body = Bytes(body.data(), body.size());
  }
  std::size_t at = 0;
  bool first = true;
  // Each pass cuts one line and steps over its two-byte line end. For "GET / HTTP/1.1\r\nHost: a"
  // the first line ends at 14 and the next starts at 16; that one ends at 23, the size of the
  // head, so at becomes 25 and the loop stops.
  while (at <= head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == Text::npos) {
      end = head.size();
    }
    const Text line = head.substr(at, end - at);
    if (first) {
      recorded.requestLine = line;
      first = false;
    } else {
      recorded.headerLines.push_back(line);
    }
    at = end + 2;
  }
  return recorded;
}
RecordedRequest parseRecorded(const Bytes& raw) { return parseRecorded(raw.view()); }

// Lines the platform adds by itself; everything else must be what the fetcher asked for.
bool addedByPlatform(const Text& line) {
  // The names are compared with their case and only at the start of the line. Cookie and
  // Content-Type are not listed, so such a line counts as the fetcher's own and must be expected
  // by the test.
  for (const char* name :
       {"Host: ", "Connection: ", "Cache-Control: ", "Pragma: ", "Content-Length: "}) {
    if (line.rfind(name, 0) == 0) {
      return true;
    }
  }
  return false;
}

std::vector<Text> ownLines(const RecordedRequest& recorded) {
  std::vector<Text> lines;
  for (const Text& line : recorded.headerLines) {
    if (!addedByPlatform(line)) {
      lines.push_back(line);
    }
  }
  return lines;
}

bool hasLine(const RecordedRequest& recorded, const Text& line) {
  for (const Text& each : recorded.headerLines) {
    // The whole line has to match, so a longer value or a different case in the name does not
    // count.
    if (each == line) {
      return true;
    }
  }
  return false;
}

// Sends each kind of request to a /record path and takes the response body as the request that was
// sent. The lines left after removing the platform's are compared as a complete list, so a
// missing, extra, doubled or reordered line fails, except that the User-Agent line may stand
// anywhere.
TEST(PageFetcherOverWinInet, RequestBytesOfEachKindOfRequest) {
  struct Case {
    const char* name;
    std::function<Bytes(const Text& url)> send;
    const char* path;
    const char* requestLine;
    std::vector<Text> ownLines;  // in the order sent; the User-Agent line may sit anywhere
    const char* body;
  } cases[] = {
      {"fetchPage with every default",
       [](const Text& url) { return Bytes(fetchPage(url)); },
       "/record/page?x=1",
       "GET /record/page?x=1 HTTP/1.1",
       {"User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", "Accept: */*",
        "Referer: " + kBase + "/record/page?x=1", "Accept-Language: zh-cn"},
       ""},
      {"plain request",
       [](const Text& url) { return plainRequest(url); },
       "/record/plain",
       "GET /record/plain HTTP/1.0",
       {"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", "Accept: */*"},
       ""},
      {"post with cookies and a caller header",
       [](const Text& url) {
         // The caller's "x-token: 7" is expected on the wire as "X-Token: 7", ahead of the
         // fetcher's Accept line.
         PageRequest request{.url = url,
                             .method = 1,
                             .postText = "q=1&r=2",
                             .cookies = Text("s=1; t=2"),
                             .headers = "x-token: 7"};
         return pageRequest(request);
       },
       "/record/form",
       "POST /record/form HTTP/1.1",
       {"User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", "X-Token: 7",
        "Accept: */*", "Referer: " + kBase + "/record/form", "Accept-Language: zh-cn",
        "Content-Type: application/x-www-form-urlencoded", "Cookie: s=1; t=2"},
       "q=1&r=2"},
      {"agent taken from the caller's line",
       [](const Text& url) {
         // The caller's agent has to replace the default one. Sending both would leave an extra
         // line in the comparison.
         PageRequest request{.url = url, .headers = "user-agent: MyAgent/1.0"};
         return pageRequest(request);
       },
       "/record/agent",
       "GET /record/agent HTTP/1.1",
       {"User-Agent: MyAgent/1.0", "Accept: */*", "Referer: " + kBase + "/record/agent",
        "Accept-Language: zh-cn"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes raw = c.send(kBase + c.path);
    // An empty answer means there is no recorded request to parse, so the remaining checks of this
    // case are skipped.
    ASSERT_FALSE(raw.empty());
    const RecordedRequest recorded = parseRecorded(raw);
    EXPECT_EQ(recorded.requestLine, c.requestLine);
    EXPECT_TRUE(hasLine(recorded, "Host: 127.0.0.1:" + std::to_string(VARNOCK_FIXTURE_PORT)));
    // The platform sends the session agent; the fetcher's own lines follow in their order.
    std::vector<Text> sent = ownLines(recorded);
    std::vector<Text> expected = c.ownLines;
    // Moves the agent line to the front and keeps the order of the others. With the agent at index
    // 2, {Accept, Referer, User-Agent} becomes {User-Agent, Accept, Referer}. Doing this to both
    // lists removes the agent's position from the comparison.
    auto agentFirst = [](std::vector<Text>& lines) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("User-Agent: ", 0) == 0) {
          std::rotate(lines.begin(), lines.begin() + static_cast<long>(i),
                      lines.begin() + static_cast<long>(i) + 1);
          break;
        }
      }
    };
    agentFirst(sent);
    agentFirst(expected);
    EXPECT_EQ(sent, expected) << raw.view();
    EXPECT_EQ(recorded.body, c.body);
  }
}

TEST(PageFetcherOverWinInet, CookiesSetByTheResponseAreCollectedAndMerged) {
  struct Case {
    const char* name;
    const char* path;
    // No value means that the caller supplies no cookies, while an empty text counts as supplied;
    // the last case depends on that difference.
    std::optional<Text> cookies;
    const char* expected;
    const char* cookieLine;  // empty: no Cookie line may be sent
  } cases[] = {
      {"collected", "/set-cookie", std::nullopt, "a=1; b=2", ""},
      {"merged with the sent ones", "/set-cookie-merge", Text("a=1; b=2"), "b=3; a=1",
       "Cookie: a=1; b=2"},
      {"empty cookies still merge", "/set-cookie", Text(), "a=1; b=2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting value "before" appears in no expected result, so the call must replace the text
    // and not append to it.
    PageRequest request{.url = kBase + c.path, .cookies = c.cookies, .returnedCookies = "before"};
    const Bytes raw = pageRequest(request);
    // In the merge case the response's b=3 displaces the sent b=2 and comes ahead of the untouched
    // a=1.
    EXPECT_EQ(request.returnedCookies, c.expected);
    EXPECT_EQ(request.returnedHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u)
        << request.returnedHeaders;
    const RecordedRequest recorded = parseRecorded(raw);
    // A given line must have been sent. With an empty one, the absence of a Cookie line is checked
    // only if the caller supplied cookies; in the first case the platform may add its own, so
    // nothing is checked.
    if (*c.cookieLine) {
      EXPECT_TRUE(hasLine(recorded, c.cookieLine)) << raw.view();
    } else if (c.cookies) {
      // The platform's own cookies are off when the caller supplies cookies.
      for (const Text& line : recorded.headerLines) {
        EXPECT_NE(line.rfind("Cookie:", 0), 0u) << raw.view();
      }
    }
  }
}

TEST(PageFetcherOverWinInet, RedirectFollowedOrRefused) {
  for (const char* kind : {"/redirect-301", "/redirect-302"}) {
    SCOPED_TRACE(kind);
    // The redirect leads to a /record path, so the body shows the second request, the one made
    // after following it.
    const RecordedRequest followed = parseRecorded(fetchPage(kBase + kind));
    EXPECT_EQ(followed.requestLine, "GET /record/redirected HTTP/1.1");
    const RecordedRequest followedPlain = parseRecorded(plainRequest(kBase + kind));
    // Only the start of the version is compared, so the followed plain request may go out as
    // HTTP/1.0 or HTTP/1.1.
    EXPECT_EQ(followedPlain.requestLine.rfind("GET /record/redirected HTTP/1.", 0), 0u)
        << followedPlain.requestLine;

    // With redirects refused, the caller gets the redirect answer itself: its body "moved" and its
    // headers, including the Location line.
    PageRequest request{.url = kBase + kind, .noRedirect = true};
    const Bytes refused = pageRequest(request);
    EXPECT_EQ(refused, "moved");
    EXPECT_NE(request.returnedHeaders.find("\r\nLocation: /record/redirected\r\n"), Text::npos)
        << request.returnedHeaders;
  }
}

TEST(PageFetcherOverWinInet, ResponseHeadersLongerThan5000BytesAreReadWhole) {
  PageRequest request{.url = kBase + "/huge-headers"};
  const Bytes body = pageRequest(request);
  const Text& returnedCookies = request.returnedCookies;
  const Text& returnedHeaders = request.returnedHeaders;
  EXPECT_EQ(body, "huge headers read");
  EXPECT_GT(returnedHeaders.size(), 8000u);
  EXPECT_EQ(returnedHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  // Matching the value through to its line end shows that this header was not cut off.
  EXPECT_NE(returnedHeaders.find("X-Filler-79: " + Text(100, 'x') + "\r\n"), Text::npos);
  EXPECT_EQ(returnedHeaders.find_first_not_of(' '), 0u);
  EXPECT_EQ(returnedCookies, "big=1");
}

// A failed exchange is not reported separately here: the caller gets the bytes that arrived before
// the cut, the body of an error page, or nothing if no connection was made.
TEST(PageFetcherOverWinInet, FailuresGiveWhatWasRead) {
  struct Case {
    const char* name;
    std::function<Bytes()> send;
    Bytes expected;
  } cases[] = {
      {"body cut mid-way", [] { return Bytes(fetchPage(kBase + "/cut")); },
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "123456789"},
      {"error page taken like any other", [] { return plainRequest(kBase + "/missing"); },
       "not found"},
      {"nothing listening", [] { return Bytes(fetchPage(kClosedBase + "/")); }, ""},
      {"nothing listening, plain", [] { return plainRequest(kClosedBase + "/test/online.asp"); },
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(), c.expected) << c.name;
  }
}

TEST(PageFetcherOverWinInet, SilentServerEndsWithinTheTimeout) {
  InetExchange exchange = plainRequestExchange(kBase + "/never");
  // Shorter limits are set on the prepared exchange before it runs, which keeps the test brief.
  exchange.receiveTimeoutMs = 2000;
  exchange.sendTimeoutMs = 2000;
  const ULONGLONG started = GetTickCount64();
  const InetOutcome outcome = runInetExchange(exchange);
  const ULONGLONG elapsed = GetTickCount64() - started;
  EXPECT_TRUE(outcome.opened);
  EXPECT_EQ(outcome.body, "");
  // The lower limit tells a real wait from a call that failed at once; the upper one leaves room
  // beyond the 2000 ms.
  EXPECT_GE(elapsed, 1500u);
  EXPECT_LT(elapsed, 10000u);
}

TEST(PageFetcherOverWinInet, FetchPageGivesUpOnASilentServerWithItsOwnBounds) {
  // Wine never fires WinInet's default receive timeout: without the fetcher's own bounds
  // this call would never return.
  const ULONGLONG started = GetTickCount64();
  EXPECT_EQ(fetchPage(kBase + "/never"), "");
  // fetchPage takes no limits from the caller here, so the test only sets a generous ceiling on
  // its own.
  EXPECT_LT(GetTickCount64() - started, 45000u);
}

TEST(PageFetcherOverWinInet, OnlineCountLabelWhenTheServiceIsAway) {
  // The label starts with a different text, so the check passes only if the callback ran, and did
  // so before refreshOnlineCount returned.
  Text label = "在线人数";
  refreshOnlineCount(kClosedBase, [&label](const Text& text) { label = text; });
  EXPECT_EQ(label, "当线");
}

// GBK text in a path, a Cookie and a Referer leaves as the GBK bytes themselves. Wine's system
// code page is 1252, so a conversion through it anywhere on the way would send "??" instead.
TEST(PageFetcherOverWinInet, GbkTextGoesOnTheWireAsItsOwnBytes) {
  const Text gbk = "电缆桥架";
  // Makes sure the compiler stored the literal as GBK, two bytes for each of the four characters.
  // In another encoding the checks below would compare the wrong bytes.
  ASSERT_EQ(gbk, "\xB5\xE7\xC0\xC2\xC7\xC5\xBC\xDC");

  const RecordedRequest page = parseRecorded(Bytes(fetchPage(kBase + "/record/" + gbk)));
  EXPECT_EQ(page.requestLine, "GET /record/" + gbk + " HTTP/1.1");
  EXPECT_TRUE(hasLine(page, "Referer: " + kBase + "/record/" + gbk)) << page.requestLine;

  // Here the Referer comes from the caller's header line and not from the address, so GBK text is
  // checked on that route as well as in the cookie.
  PageRequest request{.url = kBase + "/record/cookie",
                      .cookies = Text("name=" + gbk),
                      .headers = "Referer: http://example.com/" + gbk};
  const RecordedRequest withCookie = parseRecorded(pageRequest(request));
  EXPECT_TRUE(hasLine(withCookie, "Cookie: name=" + gbk));
  EXPECT_TRUE(hasLine(withCookie, "Referer: http://example.com/" + gbk));
}

TEST(PageFetcherOverWinInet, ConnectionTest) {
  EXPECT_TRUE(internetReachable(kBase + "/record/probe"));
  // The refused connection has to come back as false, the counterpart of the page that answers
  // above.
  EXPECT_FALSE(internetReachable(kClosedBase + "/"));
}

}  // namespace
}  // namespace varnock
