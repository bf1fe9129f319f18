/*
 * Drives webRequest over real loopback connections and checks both what goes out on the wire and
 * what comes back. Most tests describe a request as a Call, which run turns into a full request
 * and an Outcome to compare. Paths under /record/ answer with the request they received, so the
 * page itself shows the bytes sent; other paths produce cookies, redirects, charsets, a silent
 * server or a cut body. The last test queues a window message beforehand, so that a second request
 * runs inside the first one's wait on the same thread.
 */
#include "platform/winhttp/web_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui/window_guard.h"
#include "text/codepage.h"

namespace varnock {
namespace {

// Ends without a slash, so a Call's path has to bring its own.
const Text kBase = "http://127.0.0.1:" + std::to_string(VARNOCK_FIXTURE_PORT);

// A u8 literal is UTF-8 whatever charset the compiler uses for plain strings, so the expected GBK
// bytes don't depend on build settings.
Text gbk(const char8_t* text) { return utf8ToGbk(reinterpret_cast<const char*>(text)); }

// Every out-parameter of one call.
struct Outcome {
  Text page;
  Text returnedCookies;
  Text returnedHeaders;
  Text location;
  Text status;
  // The body before any charset conversion; for a page converted to GBK it differs from page.
  Bytes responseBytes;
};

// The tests fill this with designated initializers, which C++ accepts only in declaration order,
// so moving a field breaks the calls that name it.
struct Call {
  Text path{};
  int method = 0;
  Text postText{};
  Text cookies{};
  Text headers{};
  bool noRedirect = false;
  Text userName{};
  Text password{};
  int timeoutSeconds = 0;
  bool completeHeaders = true;
  bool normalizeNames = true;
};

// Passes every field explicitly, so the defaults that apply here are Call's, not those of
// webRequest's own parameter struct.
Outcome run(const Call& call) {
  Outcome out;
  WebRequestOutput reported;
  out.page = webRequest({.url = kBase + call.path,
                         .method = call.method,
                         .postText = call.postText,
                         .cookies = call.cookies,
                         .headers = call.headers,
                         .noRedirect = call.noRedirect,
                         .userName = call.userName,
                         .password = call.password,
                         .timeoutSeconds = call.timeoutSeconds,
                         .completeHeaders = call.completeHeaders,
                         .normalizeNames = call.normalizeNames},
                        &reported);
  out.returnedCookies = reported.returnedCookies;
  out.returnedHeaders = reported.returnedHeaders;
  out.location = reported.location;
  out.status = reported.status;
  out.responseBytes = reported.responseBytes;
  return out;
}

// The request head the fixture echoed back: everything before the blank line.
Text requestHead(const Text& echoed) { return echoed.substr(0, echoed.find("\r\n\r\n") + 2); }

// Compared byte for byte, so order and spelling count. The last line keeps its CRLF because the
// Host line is appended straight after it.
constexpr const char* kDefaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n"
    "Cache-Control: no-cache\r\n";

// Whole heads are compared for equality, so an extra, missing or reordered line fails as surely as
// a wrong value. In the second case the caller's lower-case "user-agent" has to go out as
// "User-Agent", in the default's place and not beside it.
TEST(WebRequestOnTheWire, ExactRequestBytes) {
  // Host and Connection are the platform's own lines, after ours.
  const Text host =
      "Host: 127.0.0.1:" + std::to_string(VARNOCK_FIXTURE_PORT) + "\r\nConnection: Keep-Alive\r\n";
  struct Case {
    const char* what;
    Call call;
    Text expectedHead;
  } cases[] = {
      {"GET with every default",
       {.path = "/record/a?x=1"},
       "GET /record/a?x=1 HTTP/1.1\r\n" + Text(kDefaultLines) + host},
      {"a caller's agent replaces the default",
       {.path = "/record/b", .headers = "user-agent: Estimator/2"},
       "GET /record/b HTTP/1.1\r\nUser-Agent: Estimator/2\r\n"
       "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
       "Accept-Language: zh-cn\r\nCache-Control: no-cache\r\n" +
           host},
      {"cookies are sent as a Cookie line",
       {.path = "/record/c", .cookies = "a=1; b=2", .completeHeaders = false},
       "GET /record/c HTTP/1.1\r\nCookie: a=1; b=2\r\n" + host},
      {"a keep-alive line of the caller's is left to the platform",
       {.path = "/record/d",
        .headers = "Connection: keep-alive\r\nX-Trace: 1",
        .completeHeaders = false},
       "GET /record/d HTTP/1.1\r\nX-Trace: 1\r\n" + host},
  };
  for (const Case& c : cases) {
    const Outcome out = run(c.call);
    EXPECT_EQ(out.status, "200 OK") << c.what;
    EXPECT_EQ(requestHead(out.page), c.expectedHead) << c.what;
  }
}

TEST(WebRequestOnTheWire, PostSendsTheBodyWithTheFormType) {
  const Outcome out = run({.path = "/record/post", .method = 1, .postText = "q=1&r=2"});
  const Text head = requestHead(out.page);
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /record/post HTTP/1.1");
  EXPECT_NE(head.find("Content-Type: application/x-www-form-urlencoded\r\n"), Text::npos) << head;
  // "q=1&r=2" is 7 bytes long.
  EXPECT_NE(head.find("Content-Length: 7\r\n"), Text::npos) << head;
  // The echo repeats the body after the blank line; 4 skips the two CRLFs that end the head.
  EXPECT_EQ(out.page.substr(out.page.find("\r\n\r\n") + 4), "q=1&r=2");
}

TEST(WebRequestOnTheWire, ServerCredentialsGoOutAsBasicAuthorization) {
  const Outcome out = run({.path = "/record/auth", .userName = "u", .password = "p"});
  EXPECT_EQ(out.status, "200 OK");
  // Basic authorization is the base64 of "name:password": "u:p" gives dTpw.
  EXPECT_NE(requestHead(out.page).find("\r\nAuthorization: Basic dTpw\r\n"), Text::npos)
      << out.page;

  // Half a pair is not set.
  const Outcome half = run({.path = "/record/auth", .userName = "u"});
  EXPECT_EQ(requestHead(half.page).find("Authorization:"), Text::npos) << half.page;
}

// In the merge case a=1 and b=2 are sent and the result is "b=3; a=1": the received b replaces the
// sent one and comes first, and the sent a, which the response left alone, follows.
TEST(WebRequestCookies, SetByTheResponseAndMergedWithTheSentOnes) {
  struct Case {
    const char* what;
    Call call;
    Text expected;
  } cases[] = {
      {"collected without attributes", {.path = "/set-cookie"}, "a=1; b=2"},
      {"received first, sent after, deleted dropped",
       {.path = "/set-cookie-merge", .cookies = "a=1; b=2"},
       "b=3; a=1"},
      {"found at the end of a header block of more than 8000 bytes",
       {.path = "/huge-headers"},
       "big=1"},
  };
  for (const Case& c : cases) {
    const Outcome out = run(c.call);
    EXPECT_EQ(out.status, "200 OK") << c.what;
    EXPECT_EQ(out.returnedCookies, c.expected) << c.what;
    // Collecting the cookies doesn't take their lines out of the returned headers.
    EXPECT_NE(out.returnedHeaders.find("Set-Cookie: "), Text::npos) << c.what;
  }
}

TEST(WebRequestRedirects, FollowedOrRefused) {
  const Outcome followed = run({.path = "/redirect-302?to=/record/after"});
  EXPECT_EQ(followed.status, "200 OK");
  EXPECT_EQ(followed.page.substr(0, followed.page.find("\r\n")), "GET /record/after HTTP/1.1");
  // The location belongs to the final response, so a redirect that was followed leaves none
  // behind.
  EXPECT_EQ(followed.location, "");

  const Outcome refused = run({.path = "/redirect-302?to=/record/after", .noRedirect = true});
  EXPECT_EQ(refused.status, "302 Found");
  // Reported as the server wrote it, not resolved to a full URL.
  EXPECT_EQ(refused.location, "/record/after");
  EXPECT_EQ(refused.page, "moved");

  // Nothing listens on port 1, so a 301 status here also shows that the target was not contacted.
  const Outcome permanent =
      run({.path = "/redirect-301?to=http://127.0.0.1:1/x", .noRedirect = true});
  EXPECT_EQ(permanent.status, "301 Moved Permanently");
  EXPECT_EQ(permanent.location, "http://127.0.0.1:1/x");
}

TEST(WebRequestFailures, ASilentServerEndsWithinTheTimeout) {
  // <chrono> has a literal with no GBK form; the tick count does here.
  const ULONGLONG start = GetTickCount64();
  const Outcome out = run({.path = "/never", .timeoutSeconds = 2});
  const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
  EXPECT_EQ(out.status, gbk(u8"712 服务器未响应!"));
  EXPECT_EQ(out.page, "");
  EXPECT_LT(seconds, 8.0);
  // The lower bound shows that the request really waited for its 2 seconds instead of failing at
  // once; the upper one leaves room for a slow machine.
  EXPECT_GE(seconds, 1.5);
}

TEST(WebRequestFailures, PlatformFailuresGiveTheirStatusTexts) {
  struct Case {
    Text url;
    const char8_t* status;
  } cases[] = {
      {"no url at all", u8"701 解析URL地址失败!"},
      {"ftp://127.0.0.1/x", u8"701 解析URL地址失败!"},
      // Nothing listens on port 1: connecting is part of sending.
      {"http://127.0.0.1:1/x", u8"711 发送请求失败!"},
  };
  for (const Case& c : cases) {
    WebRequestOutput out;
    // A marker that has to survive: a request that fails before any response sets the status but
    // leaves the caller's headers as they were.
    out.returnedHeaders = "caller's";
    const Text page = webRequest({.url = c.url, .timeoutSeconds = 5}, &out);
    EXPECT_EQ(out.status, gbk(c.status)) << c.url;
    EXPECT_EQ(page, "") << c.url;
    EXPECT_EQ(out.returnedHeaders, "caller's") << c.url;
  }
}

TEST(WebRequestFailures, ABodyCutMidWayGivesThePartialBodyAndTheResponseStatus) {
  const Outcome out = run({.path = "/cut", .timeoutSeconds = 5});
  Text expected;
  for (int i = 0; i < 10; ++i) expected += "0123456789";
  // The status stays that of the response, so it doesn't tell the caller that the body is
  // incomplete; here 100 bytes arrive before the cut.
  EXPECT_EQ(out.status, "200 OK");
  EXPECT_EQ(out.page, expected);
  EXPECT_EQ(out.responseBytes.view(), expected);
}

TEST(WebRequestCharset, AUtf8PageDeclaringItsCharsetComesBackAsGbk) {
  const Outcome out = run({.path = "/utf8-meta"});
  EXPECT_EQ(out.status, "200 OK");
  EXPECT_NE(out.page.find(gbk(u8"图集下载")), Text::npos) << out.page;
  // Converting the raw bytes separately has to give the same page, which covers the whole text and
  // not just the phrase above.
  EXPECT_EQ(out.page, utf8ToGbk(out.responseBytes.view()));
  // The raw bytes stay as the server sent them.
  EXPECT_NE(out.responseBytes.find(reinterpret_cast<const char*>(u8"图集下载")), Text::npos);

  // Declared only in the HTTP header, not in a meta element: left undecoded.
  const Outcome headerOnly = run({.path = "/utf8-header"});
  EXPECT_EQ(headerOnly.responseBytes.view(), headerOnly.page);

  const Outcome gbkPage = run({.path = "/gbk"});
  EXPECT_NE(gbkPage.page.find(gbk(u8"图集下载")), Text::npos);
}

// A window whose handler starts a request of its own when a message arrives.
struct NestedRequest {
  bool ran = false;
  Text status;
  Text page;
};

constexpr UINT kStartNested = WM_APP + 1;

// Runs on the stack of the outer webRequest, which dispatches the message while it waits, so the
// inner request starts and finishes before the outer one returns.
LRESULT CALLBACK nestedRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kStartNested) {
    auto* nested = reinterpret_cast<NestedRequest*>(lParam);
    WebRequestOutput out;
    nested->page = webRequest({.url = kBase + "/record/inner", .timeoutSeconds = 5}, &out);
    nested->status = out.status;
    // Set last, so it is true only once the inner request has returned.
    nested->ran = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WebRequestEvents, PendingWindowMessagesRunDuringTheRequest) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = nestedRequestProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VarnockRequestTestWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  test::UniqueWindow owned(CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                           HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr));
  ASSERT_TRUE(owned);
  HWND window = owned.get();

  NestedRequest nested;
  // The message carries a pointer to a local, which is valid because the message is handled during
  // the request below.
  ASSERT_TRUE(PostMessageW(window, kStartNested, 0, reinterpret_cast<LPARAM>(&nested)));
  // Makes a quit request pending for the whole outer request; 7 is the exit code looked for at the
  // end.
  PostQuitMessage(7);
  const Outcome outer = run({.path = "/record/outer"});

  EXPECT_TRUE(nested.ran);
  EXPECT_EQ(nested.status, "200 OK");
  // The two requests use different paths, so a reply that reached the wrong one would show.
  EXPECT_EQ(nested.page.substr(0, nested.page.find("\r\n")), "GET /record/inner HTTP/1.1");
  EXPECT_EQ(outer.status, "200 OK");
  EXPECT_EQ(outer.page.substr(0, outer.page.find("\r\n")), "GET /record/outer HTTP/1.1");

  // The quit request is left for the thread's own message loop.
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  // WM_QUIT carries the exit code in wParam, so this is the quit request posted above, with its
  // code intact.
  EXPECT_EQ(message.wParam, 7u);

  // A window class can't be unregistered while a window of it exists, so the window goes first.
  owned.reset();
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
}  // namespace varnock
