#include "web/request/request_engine.h"

#include <algorithm>

#include "web/fetch/header_text.h"
#include "web/request/charset_step.h"
#include "web/request/request_texts.h"
#include "web/request/status_texts.h"

namespace varnock {

namespace {

// The most one read asks for, whatever the platform reports as available.
constexpr std::size_t kReadPortion = 1u << 20;
constexpr unsigned long kNoAvailableCount = 0xFFFFFFFFul;

// Closes the platform's handles on every way out of a request.
class CloseOnExit {
 public:
  explicit CloseOnExit(HttpPlatform& platform) : platform_(platform) {}
  ~CloseOnExit() { platform_.closeAll(); }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  HttpPlatform& platform_;
};

// Each platform step is followed by a turn of the calling thread's window events, so the
// calling window repaints and takes input while the request runs.
bool step(HttpPlatform& platform, bool ok) {
  platform.processPendingEvents();
  return ok;
}

// Opens the session, the connection and the request. The status text of the step that
// failed; null when all are open.
const char* openRequest(HttpPlatform& platform, const WebRequestInput& in) {
  if (!step(platform, platform.isSupported())) return status::kNoWinHttp;
  UrlParts url;
  if (!step(platform, platform.crackUrl(in.url, url))) return status::kBadUrl;
  if (!step(platform, platform.openSession(sessionProxyName(in.proxy, url.secure)))) {
    return status::kNoSession;
  }
  if (!step(platform, platform.setTimeouts(timeoutMilliseconds(in.timeoutSeconds)))) {
    return status::kTimeoutsRefused;
  }
  if (!step(platform, platform.connect(url.host, url.port))) return status::kNoConnection;
  if (!step(platform, platform.openRequest(requestVerb(in.method), objectName(url.path, url.extra),
                                           url.secure))) {
    return status::kNoRequest;
  }
  return nullptr;
}

// Credentials, options and header lines of the open request. The status text of the step that
// failed; null when the request is ready to send.
const char* prepareRequest(HttpPlatform& platform, const WebRequestInput& in) {
  if (!in.userName.empty() && !in.password.empty() &&
      !step(platform,
            platform.setCredentials(CredentialTarget::server, in.userName, in.password))) {
    return status::kCredentialsRefused;
  }
  if (!in.proxyUserName.empty() && !in.proxyPassword.empty() &&
      !step(platform,
            platform.setCredentials(CredentialTarget::proxy, in.proxyUserName, in.proxyPassword))) {
    return status::kCredentialsRefused;
  }

  const bool cookieOption = in.cookies.empty()
                                ? platform.setOption(kOptionDisableFeature, kDisableCookies)
                                : platform.setOption(kOptionEnableFeature, kEnableSslRevocation);
  if (!step(platform, cookieOption)) return status::kCookieOptionRefused;

  if (in.noRedirect &&
      !step(platform, platform.setOption(kOptionDisableFeature, kDisableRedirects))) {
    return status::kRedirectOptionRefused;
  }

  // An empty block (no headers, no defaults, no cookies) is simply not added.
  const Text block =
      buildRequestHeaders(in.headers, in.method, in.cookies, in.completeHeaders, in.normalizeNames);
  if (!block.empty() && !step(platform, platform.addRequestHeaders(block))) {
    return status::kHeadersRefused;
  }
  return nullptr;
}

// The body, within the page's size and time bounds. A failed read keeps what was read and sets
// out.status, which the response's status replaces once its headers are read; reading past a
// bound counts as a failed read.
Bytes readBody(HttpPlatform& platform, WebRequestOutput& out) {
  Bytes received;
  for (;;) {
    if (platform.pastReadDeadline()) {
      out.status = status::kReadFailed;
      break;
    }
    unsigned long available = 0;
    if (!step(platform, platform.queryDataAvailable(available)) || available < 1) break;
    // A count of all ones is no count: wine gives it for a connection reset inside the head,
    // and a read of it then faults inside the library.
    if (available == kNoAvailableCount) {
      out.status = status::kReadFailed;
      break;
    }
    const std::size_t room = kMaxPageBytes - received.size();
    if (room == 0) {
      out.status = status::kReadFailed;
      break;
    }
    const unsigned long want =
        static_cast<unsigned long>(std::min<std::size_t>(available, std::min(room, kReadPortion)));
    if (!step(platform, platform.readData(want, received))) {
      out.status = status::kReadFailed;
      break;
    }
  }
  return received;
}

// What the response's header block tells the caller: the block, the status, the location and
// the cookies (merged with the request's when asked).
void readResponseHeaders(HttpPlatform& platform, const WebRequestInput& in, const Text& rawHeaders,
                         WebRequestOutput& out) {
  out.returnedHeaders = rawHeaders;
  out.status = statusFromHeaderBlock(rawHeaders);
  Text cookieItems;
  for (const Text& line : split(rawHeaders, "\r\n")) {
    if (auto item = setCookieItem(line)) cookieItems += concat({*item, "; "});
    locationFromLine(line, out.location);
    platform.processPendingEvents();
  }
  appendCookieItems(out.returnedCookies, cookieItems);
  out.returnedCookies = withoutFinalCookieSeparator(out.returnedCookies);
  if (in.autoMergeCookies && !in.cookies.empty()) {
    out.returnedCookies = mergeCookies(in.cookies, out.returnedCookies);
  }
}

}  // namespace

Text runWebRequest(HttpPlatform& platform, const WebRequestInput& in, WebRequestOutput& out) {
  CloseOnExit closer(platform);
  const char* failure = openRequest(platform, in);
  if (!failure) failure = prepareRequest(platform, in);
  if (failure) {
    out.status = failure;
    return {};
  }

  // Posted text goes on the wire as its GBK bytes.
  const Bytes body = in.postBytes.empty() ? bytesOf(in.postText) : in.postBytes;
  if (!step(platform, platform.sendRequest(body))) {
    out.status = status::kSendFailed;
    return {};
  }
  if (!step(platform, platform.receiveResponse())) {
    out.status = status::kNoResponse;
    return {};
  }

  const Bytes received = readBody(platform, out);
  Text rawHeaders;
  if (!step(platform, platform.queryRawHeaders(rawHeaders))) return {};
  readResponseHeaders(platform, in, rawHeaders, out);

  out.responseBytes = received;
  const Text page = pageInProgramCharset(textFromBytes(received), received.view());
  platform.processPendingEvents();
  return page;
}

}  // namespace varnock
