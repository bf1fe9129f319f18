/*
 * Checks both directions of a page request: the exchange that runPageRequest builds from a
 * PageRequest, and what it writes back into that same object. Each test fills a request, passes in
 * the callable from a FakeExecutor, then compares the recorded exchange, the returned body or the
 * changed fields. Because the request is input and output at once, each table row builds a fresh
 * one.
 */
#include "web/fetch/page_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace varnock {
namespace {

// Flags expected for an http address with nothing else switched on. The https row spells out its
// own set, since there the redirect bit goes and the secure bit comes in.
constexpr std::uint32_t kPlainHttpFlags =
    kInternetFlagReload | kInternetFlagNeedFile | kInternetFlagIgnoreRedirectToHttps;

// Records what the request logic asks of the platform and answers with a canned outcome.
struct FakeExecutor {
  // Success by default, so tests of the outgoing side need no setup. It is read when the call
  // happens, so a test may change it up to then.
  InetOutcome outcome{.opened = true, .body = "body"};
  InetExchange seen;
  int calls = 0;
  InetExecutor executor() {
    // Captures this, so the fake must outlive the returned callable and stay at the same address.
    return [this](const InetExchange& exchange) {
      seen = exchange;
      ++calls;
      return outcome;
    };
  }
};

// Each row changes one plain request through setUp and lists the complete result. Comparing the
// header block as one string also fixes the order of its lines: the caller's own first, then the
// missing ones, with Cookie or Content-Type last.
TEST(PageRequest, WhatIsSentForEachParameterSet) {
  struct Case {
    const char* name;
    std::function<void(PageRequest&)> setUp;
    const char* verb;
    const char* path;
    int port;
    const char* agent;
    const char* headers;
    std::uint32_t flags;
    int accessType;
    const char* proxyName;
  } cases[] = {
      {"defaults", [](PageRequest&) {}, "GET", "/", 80, kPageFetcherAgent,
       "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn", kPlainHttpFlags,
       kAccessDirect, ""},
      {"method out of range is GET", [](PageRequest& r) { r.method = 9; }, "GET", "/", 80,
       kPageFetcherAgent, "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags, kAccessDirect, ""},
      {"empty cookies supplied", [](PageRequest& r) { r.cookies = Text(); }, "GET", "/", 80,
       kPageFetcherAgent, "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags | kInternetFlagNoCookies, kAccessDirect, ""},
      {"cookies become a Cookie line", [](PageRequest& r) { r.cookies = Text("a=1; b=2"); }, "GET",
       "/", 80, kPageFetcherAgent,
       "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn\r\nCookie: a=1; b=2",
       kPlainHttpFlags | kInternetFlagNoCookies, kAccessDirect, ""},
      {"cookies that carry their own line", [](PageRequest& r) { r.cookies = Text("Cookie: z=9"); },
       "GET", "/", 80, kPageFetcherAgent,
       "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn\r\nCookie: z=9",
       kPlainHttpFlags | kInternetFlagNoCookies, kAccessDirect, ""},
      {"post adds a content type", [](PageRequest& r) { r.method = 1; }, "POST", "/", 80,
       kPageFetcherAgent,
       "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded",
       kPlainHttpFlags, kAccessDirect, ""},
      {"caller headers kept, normalised and completed",
       [](PageRequest& r) { r.headers = "accept: text/html\r\nreferer: http://x/"; }, "GET", "/",
       80, kPageFetcherAgent, "Accept: text/html\r\nReferer: http://x/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags, kAccessDirect, ""},
      {"agent from a normalised line", [](PageRequest& r) { r.headers = "user-agent: MyAgent"; },
       "GET", "/", 80, "MyAgent",
       "User-Agent: MyAgent\r\nAccept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags, kAccessDirect, ""},
      {"agent after the colon when names are kept",
       [](PageRequest& r) {
         // The name stays in lower case in the block, yet the agent is still found: the text after
         // the colon, without its leading space.
         r.headers = "user-agent: MyAgent";
         r.normalizeNames = false;
       },
       "GET", "/", 80, "MyAgent",
       "user-agent: MyAgent\r\nAccept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags, kAccessDirect, ""},
      {"no completion",
       [](PageRequest& r) {
         // With completion off the block is exactly this line, and the agent falls back to the
         // default.
         r.headers = "X-A: 1";
         r.completeHeaders = false;
       },
       "GET", "/", 80, kPageFetcherAgent, "X-A: 1", kPlainHttpFlags, kAccessDirect, ""},
      {"no redirect", [](PageRequest& r) { r.noRedirect = true; }, "GET", "/", 80,
       kPageFetcherAgent, "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags | kInternetFlagNoAutoRedirect, kAccessDirect, ""},
      {"proxy for plain http", [](PageRequest& r) { r.proxy = "10.0.0.1:8080"; }, "GET", "/", 80,
       kPageFetcherAgent, "Accept: */*\r\nReferer: http://srv/\r\nAccept-Language: zh-cn",
       kPlainHttpFlags, kAccessProxy, "http=10.0.0.1:8080"},
      {"secure with proxy",
       [](PageRequest& r) {
         // An upper-case scheme still selects port 443 and the secure flag, while Referer repeats
         // the address as written. The proxy name is the bare p:3128 here; for plain http it gets
         // the prefix http=.
         r.url = "HTTPS://srv/Q?x=1";
         r.proxy = "p:3128";
       },
       "GET", "/Q?x=1", 443, kPageFetcherAgent,
       "Accept: */*\r\nReferer: HTTPS://srv/Q?x=1\r\nAccept-Language: zh-cn",
       kInternetFlagReload | kInternetFlagNeedFile | kInternetFlagSecure, kAccessProxy, "p:3128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageRequest request;
    request.url = "http://srv/";
    // Runs after the default address is set, so a row can replace it.
    c.setUp(request);
    FakeExecutor fake;
    EXPECT_EQ(runPageRequest(request, fake.executor()), "body");
    EXPECT_EQ(fake.seen.verb, c.verb);
    EXPECT_EQ(fake.seen.host, "srv");
    EXPECT_EQ(fake.seen.path, c.path);
    EXPECT_EQ(fake.seen.port, c.port);
    EXPECT_EQ(fake.seen.httpVersion, "HTTP/1.1");
    EXPECT_EQ(fake.seen.agent, c.agent);
    EXPECT_EQ(fake.seen.headers, c.headers);
    EXPECT_EQ(request.headers, c.headers) << "the caller sees the block that was sent";
    EXPECT_EQ(fake.seen.flags, c.flags);
    EXPECT_TRUE(fake.seen.setSecurityFlags);
    EXPECT_EQ(fake.seen.securityFlags,
              kSecurityFlagIgnoreRedirectToHttp | kSecurityFlagIgnoreRedirectToHttps);
    EXPECT_EQ(fake.seen.accessType, c.accessType);
    EXPECT_EQ(fake.seen.proxyName, c.proxyName);
  }
}

// Method 0 leaves postBytes empty even when postText is set. For the others, non-empty postBytes
// win over postText; otherwise the text is sent and copied into postBytes. With both empty, method
// 3 still sends a body of zero length, so sendBody is checked apart from the body.
TEST(PageRequest, BodyIsSentForEveryMethodButGet) {
  struct Case {
    int method;
    const char* postText;
    const char* postBytesIn;
    bool sendBody;
    const char* body;
    const char* postBytesOut;
  } cases[] = {
      {0, "ignored", "", false, "", ""},
      {1, "q=1&r=2", "", true, "q=1&r=2", "q=1&r=2"},
      {1, "q=1", "raw\x01", true, "raw\x01", "raw\x01"},
      {3, "", "", true, "", ""},
      {2, "h", "", true, "h", "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    PageRequest request;
    request.url = "http://srv/form";
    request.method = c.method;
    request.postText = c.postText;
    request.postBytes = c.postBytesIn;
    FakeExecutor fake;
    (void)runPageRequest(request, fake.executor());
    EXPECT_EQ(fake.seen.sendBody, c.sendBody);
    EXPECT_EQ(fake.seen.body, c.body);
    EXPECT_EQ(request.postBytes, c.postBytesOut);
  }
}

// With merging on, new cookies come first and sent ones with other names follow: a=1; b=2 sent,
// then b=3 and c=deleted returned, give b=3; a=1. The new b replaces the old, and c is dropped.
TEST(PageRequest, ReturnedCookiesCollectedAndMerged) {
  struct Case {
    const char* name;
    // No value and an empty text differ: with an empty text the merge still runs and reduces a=1
    // set twice to one.
    std::optional<Text> cookies;
    bool autoMerge;
    const char* responseHeaders;
    const char* expected;
  } cases[] = {
      {"collected", std::nullopt, true,
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2"},
      {"merged with the sent ones", Text("a=1; b=2"), true,
       "HTTP/1.1 200 OK\r\nSet-Cookie: b=3\r\nSet-Cookie: c=deleted; path=/\r\n\r\n", "b=3; a=1"},
      {"merge runs for empty cookies", Text(), true,
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: a=1\r\n\r\n", "a=1"},
      {"no merge when switched off", Text("a=1"), false,
       "HTTP/1.1 200 OK\r\nSet-Cookie: b=2\r\n\r\n", "b=2"},
      {"none set", std::nullopt, true, "HTTP/1.1 200 OK\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageRequest request;
    request.url = "http://srv/";
    request.cookies = c.cookies;
    request.autoMergeCookies = c.autoMerge;
    // A leftover that must be replaced even when the response sets no cookie, as in the last row.
    request.returnedCookies = "stale=1";
    FakeExecutor fake;
    fake.outcome.rawHeaders = c.responseHeaders;
    (void)runPageRequest(request, fake.executor());
    EXPECT_EQ(request.returnedCookies, c.expected);
    EXPECT_EQ(request.returnedHeaders, c.responseHeaders);
  }
}

// The header block is rewritten even when opening fails: the name becomes X-Token and the line
// without a colon is dropped. Cookie, Content-Type and the completion lines do not appear in it.
TEST(PageRequest, FailureToOpenLeavesOutValuesButNormalisesHeaders) {
  PageRequest request;
  request.url = "http://srv/";
  request.method = 1;
  request.postText = "p=1";
  request.headers = "x-token: 1\r\nbroken";
  request.returnedCookies = "kept=1";
  request.returnedHeaders = "kept";
  request.cookies = Text("a=1");
  FakeExecutor fake;
  // Carries a cookie despite the failed open, so reading these headers anyway would show up below.
  fake.outcome = InetOutcome{.opened = false, .rawHeaders = "Set-Cookie: z=1"};
  EXPECT_EQ(runPageRequest(request, fake.executor()), "");
  EXPECT_EQ(fake.calls, 1);
  EXPECT_EQ(request.headers, "X-Token: 1");
  EXPECT_EQ(request.returnedCookies, "kept=1");
  EXPECT_EQ(request.returnedHeaders, "kept");
  EXPECT_EQ(request.postBytes, "");
}

TEST(PageRequest, BodyWithZeroBytesComesBackWhole) {
  PageRequest request;
  request.url = "http://srv/bin";
  FakeExecutor fake;
  // The length is given because a C string would end at the zero byte.
  fake.outcome.body = Bytes("a\0b", 3);
  EXPECT_EQ(runPageRequest(request, fake.executor()), Bytes("a\0b", 3));
}

}  // namespace
}  // namespace varnock
