/*
 * Runs web requests against a scripted platform instead of a network and checks both what the
 * engine hands down and what it gives back. A test sets the fake's script, fills an input, runs
 * the request and compares the out values with the calls the fake recorded. Setup and header calls
 * go through one function that logs the step and fails the chosen one; body reads are scripted
 * separately by chunks, a failing index and a deadline. The out values also carry the caller's
 * earlier text in, so some tests fill them first to see what is left alone.
 */
#include "web/request/request_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/codepage.h"

namespace varnock {
namespace {

Text gbk(const char8_t* utf8) { return utf8ToGbk(reinterpret_cast<const char*>(utf8)); }

// The points at which the fake can be told to fail. Setting credentials and setting an option each
// cover two steps, told apart by their arguments. Querying and reading the body have no step here,
// so they leave nothing in the step log.
enum class Step {
  supported,
  crack,
  session,
  timeouts,
  connect,
  openRequest,
  serverCredentials,
  proxyCredentials,
  cookieOption,
  redirectOption,
  headers,
  send,
  receive,
  rawHeaders,
};

// Plays the platform: answers from a scripted response, fails at one chosen step, and records
// what the engine handed it.
class FakePlatform final : public HttpPlatform {
 public:
  // Script.
  std::optional<Step> failAt;
  // Cracking hands these out whatever URL it is given, so a test chooses host, path and query here
  // and not through the input's url.
  UrlParts parts{"srv", 8080, "/p", "?q=1", false};
  std::vector<Bytes> chunks{"hello"};
  int failingReadIndex = -1;  // the read of chunk n fails
  bool endless = false;       // a server that never stops sending: 1 MiB ready at every query
  std::optional<unsigned long> reportedAvailable;  // what every query answers instead
  // The number of reads after which the deadline counts as passed: 0 stops before the first read,
  // and a negative value means it never passes.
  int deadlineAfterReads = -1;
  Text rawHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
  std::function<void()> onEvents;

  // Record.
  std::vector<Step> steps;
  // Starts as text that no test expects, so a session opened with an empty proxy name can be told
  // from one that was never opened.
  Text proxyName = "unset";
  int timeout = -1;
  Text host;
  int port = 0;
  Text verb;
  Text object;
  bool secure = false;
  std::vector<std::pair<unsigned long, unsigned long>> options;
  // Without a value, the call was never made; that differs from a call with an empty block. The
  // same holds for the sent body.
  std::optional<Text> headerBlock;
  std::optional<Bytes> sentBody;
  bool closed = false;
  int eventTurns = 0;
  int reads = 0;

  bool isSupported() override { return take(Step::supported); }
  bool crackUrl(const Text&, UrlParts& out) override {
    if (!take(Step::crack)) return false;
    out = parts;
    return true;
  }
  bool openSession(const Text& name) override {
    proxyName = name;
    return take(Step::session);
  }
  // As in the other setters, the argument is recorded before the step can fail, so a test can see
  // it even for a refused call.
  bool setTimeouts(int ms) override {
    timeout = ms;
    return take(Step::timeouts);
  }
  bool connect(const Text& h, int p) override {
    host = h;
    port = p;
    return take(Step::connect);
  }
  bool openRequest(const Text& v, const Text& o, bool s) override {
    verb = v;
    object = o;
    secure = s;
    return take(Step::openRequest);
  }
  bool setCredentials(CredentialTarget target, const Text&, const Text&) override {
    return take(target == CredentialTarget::server ? Step::serverCredentials
                                                   : Step::proxyCredentials);
  }
  bool setOption(unsigned long option, unsigned long value) override {
    options.emplace_back(option, value);
    // Option and value both matter: switching off cookies and switching off redirects use the same
    // option, seen as {63, 1} and {63, 2} in the options test. Whatever is not the redirect pair,
    // {79, 1} included, counts as the cookie step.
    return take(option == kOptionDisableFeature && value == kDisableRedirects ? Step::redirectOption
                                                                              : Step::cookieOption);
  }
  bool addRequestHeaders(const Text& block) override {
    headerBlock = block;
    return take(Step::headers);
  }
  bool sendRequest(const Bytes& body) override {
    sentBody = body;
    return take(Step::send);
  }
  bool receiveResponse() override { return take(Step::receive); }
  bool queryDataAvailable(unsigned long& available) override {
    // A fixed answer wins over the endless server, and that wins over the chunks. Once the chunks
    // are used up the answer is 0, which marks the end of the body.
    available = reportedAvailable       ? *reportedAvailable
                : endless               ? 1ul << 20
                : next_ < chunks.size() ? static_cast<unsigned long>(chunks[next_].size())
                                        : 0;
    return true;
  }
  bool pastReadDeadline() override {
    return deadlineAfterReads >= 0 && reads >= deadlineAfterReads;
  }
  bool readData(unsigned long size, Bytes& body) override {
    // Counted before the read can fail, so a failed read counts too. The deadline check compares
    // against this number.
    ++reads;
    if (endless) {
      body.append(size, 'x');
      return true;
    }
    // A failing read adds nothing to the body and does not move on to the next chunk. The default
    // index of -1 matches no chunk.
    if (static_cast<int>(next_) == failingReadIndex) return false;
    // The engine must ask for exactly the size last reported, because the whole chunk is appended
    // whatever size was asked for.
    EXPECT_EQ(size, chunks[next_].size());
    body.append(chunks[next_].data(), chunks[next_].size());
    ++next_;
    return true;
  }
  bool queryRawHeaders(Text& block) override {
    if (!take(Step::rawHeaders)) return false;
    block = rawHeaders;
    return true;
  }
  void closeAll() override { closed = true; }
  void processPendingEvents() override {
    ++eventTurns;
    // The member is emptied before the callback runs, so a later turn, even one taken during the
    // callback, cannot start it a second time.
    if (onEvents) std::exchange(onEvents, nullptr)();
  }

  bool reached(Step step) const {
    for (Step s : steps) {
      if (s == step) return true;
    }
    return false;
  }

 private:
  // Logs the step before deciding, which makes a failed step the last entry. When no failure is
  // chosen, the empty optional is unequal to any step and the call succeeds.
  bool take(Step step) {
    steps.push_back(step);
    return failAt != step;
  }
  std::size_t next_ = 0;
};

// Text left from an earlier request. A field that still holds it after a run was not written by
// the engine.
WebRequestOutput callerValues() {
  WebRequestOutput out;
  out.returnedCookies = "held=1";
  out.returnedHeaders = "old headers";
  out.location = "old location";
  out.status = "old status";
  out.responseBytes = "old bytes";
  return out;
}

TEST(WebRequestFailures, EachFailingStepGivesItsStatusAndLeavesTheOtherOutValues) {
  // Both credential steps report 707, so the last step tried is what tells those two rows apart. A
  // failure to read the raw headers has no row: it is not reported by a status of its own and has
  // a separate test below.
  struct Case {
    Step step;
    const char8_t* status;
    Step lastStepTried;
  } cases[] = {
      {Step::supported, u8"700 当前系统不支持WinHttp服务!", Step::supported},
      {Step::crack, u8"701 解析URL地址失败!", Step::crack},
      {Step::session, u8"702 创建WinHttp会话失败!", Step::session},
      {Step::timeouts, u8"705 设置超时时间失败!", Step::timeouts},
      {Step::connect, u8"703 创建WinHttp连接失败!", Step::connect},
      {Step::openRequest, u8"704 创建WinHttp请求失败!", Step::openRequest},
      {Step::serverCredentials, u8"707 设置代理凭证失败!", Step::serverCredentials},
      {Step::proxyCredentials, u8"707 设置代理凭证失败!", Step::proxyCredentials},
      {Step::cookieOption, u8"708 禁止自动设置Cookies失败!", Step::cookieOption},
      {Step::redirectOption, u8"709 重定向设置失败!", Step::redirectOption},
      {Step::headers, u8"710 设置协议头失败!", Step::headers},
      {Step::send, u8"711 发送请求失败!", Step::send},
      {Step::receive, u8"712 服务器未响应!", Step::receive},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.failAt = c.step;
    WebRequestInput in;
    in.url = "http://srv:8080/p?q=1";
    // Both user and password pairs and the redirect switch are set so that the optional steps are
    // reached. Otherwise the chosen failure would name a step that is skipped, and the request
    // would go through.
    in.userName = "user";
    in.password = "secret";
    in.proxyUserName = "proxyUser";
    in.proxyPassword = "proxySecret";
    in.noRedirect = true;
    WebRequestOutput out = callerValues();

    const Text page = runWebRequest(platform, in, out);

    const int index = static_cast<int>(c.step);
    EXPECT_EQ(page, "") << index;
    EXPECT_EQ(out.status, gbk(c.status)) << index;
    EXPECT_EQ(out.returnedCookies, "held=1") << index;
    EXPECT_EQ(out.returnedHeaders, "old headers") << index;
    EXPECT_EQ(out.location, "old location") << index;
    EXPECT_EQ(out.responseBytes, "old bytes") << index;
    EXPECT_TRUE(platform.closed) << index;
    // Taking the last element of an empty vector is undefined, so the test stops here first.
    // Closing and event turns are not logged as steps, so cleanup does not hide the step that
    // failed.
    ASSERT_FALSE(platform.steps.empty());
    EXPECT_EQ(platform.steps.back(), c.lastStepTried) << index << " went on after failing";
  }
}

TEST(WebRequest, PassesTheRequestToThePlatform) {
  // Seconds become milliseconds, so 10 gives 10000, while 0 and -5 give 30000. 5000000 s would be
  // 5000000000 ms, more than an int holds, and is capped at 2147483647. Path and query are joined,
  // "/p" and "?q=1" giving "/p?q=1", but an empty path becomes "/" and drops the query.
  struct Case {
    const char* what;
    int method;
    int timeoutSeconds;
    Text proxy;
    UrlParts parts;
    Text expectedVerb;
    int expectedTimeout;
    Text expectedProxyName;
    Text expectedObject;
  } cases[] = {
      {"plain GET with defaults",
       0,
       0,
       "",
       {"srv", 80, "/p", "?q=1", false},
       "GET",
       30000,
       "",
       "/p?q=1"},
      {"a negative timeout means 30 s",
       0,
       -5,
       "",
       {"srv", 80, "/p", "", false},
       "GET",
       30000,
       "",
       "/p"},
      {"10 s", 0, 10, "", {"srv", 80, "/p", "", false}, "GET", 10000, "", "/p"},
      {"method 8 is GET", 8, 0, "", {"srv", 80, "/p", "", false}, "GET", 30000, "", "/p"},
      {"method 6 is TRACE", 6, 0, "", {"srv", 80, "/p", "", false}, "TRACE", 30000, "", "/p"},
      {"an empty path is / without the query",
       0,
       0,
       "",
       {"srv", 80, "", "?q=1", false},
       "GET",
       30000,
       "",
       "/"},
      {"a proxy for plain HTTP is named http=",
       0,
       0,
       "px:3128",
       {"srv", 80, "/", "", false},
       "GET",
       30000,
       "http=px:3128",
       "/"},
      {"a proxy for HTTPS is named as given",
       1,
       0,
       "px:3128",
       {"srv", 443, "/", "", true},
       "POST",
       30000,
       "px:3128",
       "/"},
      {"a huge timeout stays positive",
       0,
       5000000,
       "",
       {"srv", 80, "/", "", false},
       "GET",
       2147483647,
       "",
       "/"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    // The secure flag in these parts, not the scheme of the url below, decides whether the proxy
    // name gets "http=" in front.
    platform.parts = c.parts;
    WebRequestInput in;
    in.url = "http://srv/";
    in.method = c.method;
    in.timeoutSeconds = c.timeoutSeconds;
    in.proxy = c.proxy;
    WebRequestOutput out;
    (void)runWebRequest(platform, in, out);
    EXPECT_EQ(platform.verb, c.expectedVerb) << c.what;
    EXPECT_EQ(platform.timeout, c.expectedTimeout) << c.what;
    EXPECT_EQ(platform.proxyName, c.expectedProxyName) << c.what;
    EXPECT_EQ(platform.object, c.expectedObject) << c.what;
    EXPECT_EQ(platform.host, c.parts.host) << c.what;
    EXPECT_EQ(platform.port, c.parts.port) << c.what;
    EXPECT_EQ(platform.secure, c.parts.secure) << c.what;
  }
}

TEST(WebRequest, CookieAndRedirectOptionsAndCredentials) {
  struct Case {
    const char* what;
    Text cookies;
    bool noRedirect;
    Text user;
    Text password;
    // Compared in order: the cookie step's pair comes first, and {63, 2} follows it when redirects
    // are off. Sending cookies replaces {63, 1} with {79, 1}.
    std::vector<std::pair<unsigned long, unsigned long>> options;
    bool serverCredentials;
  } cases[] = {
      {"no cookies: automatic cookies off", "", false, "", "", {{63, 1}}, false},
      {"cookies: revocation check on instead", "a=1", false, "", "", {{79, 1}}, false},
      {"no redirects", "", true, "", "", {{63, 1}, {63, 2}}, false},
      {"user and password set", "", false, "u", "p", {{63, 1}}, true},
      {"a user without password is not set", "", false, "u", "", {{63, 1}}, false},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    WebRequestInput in;
    in.url = "http://srv/";
    in.cookies = c.cookies;
    in.noRedirect = c.noRedirect;
    in.userName = c.user;
    in.password = c.password;
    WebRequestOutput out;
    (void)runWebRequest(platform, in, out);
    EXPECT_EQ(platform.options, c.options) << c.what;
    EXPECT_EQ(platform.reached(Step::serverCredentials), c.serverCredentials) << c.what;
    // No row sets a proxy user, so this step must be skipped even where the server credentials are
    // set.
    EXPECT_FALSE(platform.reached(Step::proxyCredentials)) << c.what;
  }
}

TEST(WebRequest, BodyAndHeaderBlockSent) {
  // The expected block has a line break between headers but none after the last one. The post
  // bytes need an explicit length because they begin with a zero byte, which would otherwise end
  // the literal at once.
  struct Case {
    const char* what;
    int method;
    Text postText;
    Bytes postBytes;
    bool complete;
    std::optional<Text> expectedBlock;
    Bytes expectedBody;
  } cases[] = {
      {"GET sends no body", 0, "", "", true,
       "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
       "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
       "Accept-Language: zh-cn\r\nCache-Control: no-cache",
       ""},
      {"a GET with post text sends it", 0, "q=1", "", false, std::nullopt, "q=1"},
      {"post bytes win over post text", 1, "q=1", Bytes("\0\1z", 3), false, std::nullopt,
       Bytes("\0\1z", 3)},
      {"an empty block is not added", 1, "", "", false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    WebRequestInput in;
    in.url = "http://srv/";
    in.method = c.method;
    in.postText = c.postText;
    in.postBytes = c.postBytes;
    in.completeHeaders = c.complete;
    WebRequestOutput out;
    (void)runWebRequest(platform, in, out);
    EXPECT_EQ(platform.headerBlock, c.expectedBlock) << c.what;
    // An empty body must still reach the send call: a body that was never recorded does not equal
    // an empty one.
    EXPECT_EQ(platform.sentBody, c.expectedBody) << c.what;
  }
}

TEST(WebRequest, ResponseFillsTheOutValues) {
  FakePlatform platform;
  // The lower-case "location" checks that header names are matched without regard to case. The
  // "path=/" attribute must not turn up among the returned cookies.
  platform.rawHeaders =
      "HTTP/1.1 302 Found\r\nSet-Cookie: a=1; path=/\r\nlocation: /next\r\n"
      "Set-Cookie: b=2\r\nContent-Length: 10\r\n\r\n";
  // The literal is split after the zero because a 7 directly behind it would be read as part of
  // the octal escape. The chunks of 4 and 6 bytes make 10, with the zero at offset 6, so the page
  // text has 6 characters while the response bytes keep all 10.
  platform.chunks = {"0123", Bytes("45\0"
                                   "789",
                                   6)};
  WebRequestInput in;
  in.url = "http://srv/";
  WebRequestOutput out;

  const Text page = runWebRequest(platform, in, out);

  EXPECT_EQ(page, "012345");  // the text ends at the first zero byte
  EXPECT_EQ(out.responseBytes, Bytes("012345\0"
                                     "789",
                                     10));
  EXPECT_EQ(out.status, "302 Found");
  EXPECT_EQ(out.location, "/next");
  EXPECT_EQ(out.returnedCookies, "a=1; b=2");
  EXPECT_EQ(out.returnedHeaders, platform.rawHeaders);
  EXPECT_TRUE(platform.closed);
}

TEST(WebRequest, ReturnedCookies) {
  // Received cookies come first, then the sent ones whose names were not received: sending "a=1;
  // b=2" and receiving "b=3" gives "b=3; a=1". A received value of "deleted" removes the cookie
  // from both sides. What the caller held stays in front.
  struct Case {
    const char* what;
    Text sent;
    bool merge;
    Text held;
    Text setCookies;  // response lines
    Text expected;
  } cases[] = {
      {"received items", "", true, "", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n",
       "a=1; b=2"},
      {"sent ones merged after the received", "a=1; b=2", true, "", "Set-Cookie: b=3\r\n",
       "b=3; a=1"},
      {"a deleted cookie is dropped", "a=1; b=2", true, "", "Set-Cookie: b=deleted\r\n", "a=1"},
      {"no merge asked", "a=1; b=2", false, "", "Set-Cookie: b=3\r\n", "b=3"},
      {"appended to what the caller held", "", true, "x=0", "Set-Cookie: a=1\r\n", "x=0; a=1"},
      {"nothing set keeps the caller's text", "", true, "x=0", "", "x=0"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    // The Set-Cookie lines bring their own line ends, so the last one here is the blank line that
    // closes the header block.
    platform.rawHeaders = "HTTP/1.1 200 OK\r\n" + c.setCookies + "\r\n";
    WebRequestInput in;
    in.url = "http://srv/";
    in.cookies = c.sent;
    in.autoMergeCookies = c.merge;
    WebRequestOutput out;
    out.returnedCookies = c.held;
    (void)runWebRequest(platform, in, out);
    EXPECT_EQ(out.returnedCookies, c.expected) << c.what;
  }
}

TEST(WebRequest, AFailedReadKeepsThePartialBodyAndTheResponseStatus) {
  FakePlatform platform;
  platform.chunks = {Bytes(8192, 'a'), Bytes(2048, 'b'), Bytes(4096, 'c')};
  platform.failingReadIndex = 2;
  // The stated length is that of all three chunks, 8192 + 2048 + 4096 = 14336. The third read
  // fails, so 10240 bytes are kept.
  platform.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 14336\r\n\r\n";
  WebRequestInput in;
  in.url = "http://srv/";
  WebRequestOutput out;

  const Text page = runWebRequest(platform, in, out);

  EXPECT_EQ(page, Text(8192, 'a') + Text(2048, 'b'));
  EXPECT_EQ(out.responseBytes.view(), page);
  // Since the response headers could be read, their status is reported and not the read failure's
  // 713.
  EXPECT_EQ(out.status, "200 OK");
  EXPECT_EQ(out.returnedCookies, "s=1");
}

// A library that answers the available count with all ones (wine, after a reset in the head)
// is not asked to read: the request ends as a failed first read does.
TEST(WebRequest, AnAvailableCountOfAllOnesEndsTheBodyAsAFailedRead) {
  WebRequestInput in;
  in.url = "http://srv/";
  // This run supplies the expected status, so the test holds the two kinds of ending together
  // without spelling the status out.
  FakePlatform failing;
  failing.failingReadIndex = 0;
  WebRequestOutput failedRead;
  (void)runWebRequest(failing, in, failedRead);

  FakePlatform platform;
  platform.reportedAvailable = 0xFFFFFFFFul;
  WebRequestOutput out;
  const Text page = runWebRequest(platform, in, out);

  EXPECT_TRUE(page.empty());
  EXPECT_EQ(platform.reads, 0);
  EXPECT_EQ(out.status, failedRead.status);
  EXPECT_TRUE(platform.closed);
}

// A body that would not end is cut at the page limit, and a slow one at the read deadline; both
// end as a failed read does: what was read is kept and the status is the response's.
TEST(WebRequest, ABodyStopsAtThePageLimitOrTheDeadlineAsAFailedReadDoes) {
  // The endless server delivers 1 MiB a read, so a deadline after 3 reads leaves 3 MiB. In the
  // last row the default chunk is ready, but the deadline has passed before it is read, and the
  // body stays empty.
  struct {
    const char* what;
    bool endless;
    int deadlineAfterReads;
    std::size_t expectedSize;
  } cases[] = {
      {"never ending", true, -1, kMaxPageBytes},
      {"deadline", true, 3, 3u << 20},
      {"deadline before the first read", false, 0, 0},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.endless = c.endless;
    platform.deadlineAfterReads = c.deadlineAfterReads;
    WebRequestInput in;
    in.url = "http://srv/";
    WebRequestOutput out;
    const Text page = runWebRequest(platform, in, out);
    EXPECT_EQ(out.responseBytes.size(), c.expectedSize) << c.what;
    EXPECT_EQ(page.size(), c.expectedSize) << c.what;
    EXPECT_EQ(out.status, "200 OK") << c.what;
    EXPECT_TRUE(platform.closed) << c.what;
  }
}

TEST(WebRequest, WithoutResponseHeadersNothingButTheReadFailureIsReported) {
  FakePlatform platform;
  platform.failAt = Step::rawHeaders;
  // "abc" is read before the second read fails, yet it reaches neither the page nor the response
  // bytes, because the headers are missing as well. With headers present, a partial body is kept.
  platform.chunks = {"abc", "def"};
  platform.failingReadIndex = 1;
  WebRequestInput in;
  in.url = "http://srv/";
  WebRequestOutput out = callerValues();

  const Text page = runWebRequest(platform, in, out);

  EXPECT_EQ(page, "");
  EXPECT_EQ(out.status, gbk(u8"713 读取数据失败!"));
  EXPECT_EQ(out.responseBytes, "old bytes");
  EXPECT_EQ(out.returnedHeaders, "old headers");
  EXPECT_EQ(out.returnedCookies, "held=1");
  EXPECT_EQ(out.location, "old location");
  EXPECT_TRUE(platform.closed);
}

TEST(WebRequest, ARequestStartedByAPendingEventRunsToCompletionInsideTheFirst) {
  FakePlatform outer;
  outer.chunks = {"outer page"};
  // The inner request has its own platform, since the script, the read position and the closed
  // flag belong to one request.
  FakePlatform inner;
  inner.chunks = {"inner page"};
  inner.rawHeaders = "HTTP/1.1 201 Created\r\n\r\n";
  Text innerPage;
  WebRequestOutput innerOut;
  // Called from the outer platform's first event turn, while the outer request is still under way.
  // The inner results go into locals of this test, which outlive both runs.
  outer.onEvents = [&] {
    WebRequestInput in;
    in.url = "http://srv/inner";
    innerPage = runWebRequest(inner, in, innerOut);
  };
  WebRequestInput in;
  in.url = "http://srv/outer";
  WebRequestOutput outerOut;

  const Text outerPage = runWebRequest(outer, in, outerOut);

  EXPECT_EQ(innerPage, "inner page");
  EXPECT_EQ(innerOut.status, "201 Created");
  EXPECT_TRUE(inner.closed);
  EXPECT_EQ(outerPage, "outer page");
  EXPECT_EQ(outerOut.status, "200 OK");
  EXPECT_GT(outer.eventTurns, 10);  // events run between steps, not only once
}

}  // namespace
}  // namespace varnock
