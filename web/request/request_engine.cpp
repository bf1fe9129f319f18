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

}  // namespace

Text runWebRequest(HttpPlatform& platform, const WebRequestInput& in, WebRequestOutput& out) {
  CloseOnExit closer(platform);

  // Each platform step is followed by a turn of the calling thread's window events, so the
  // calling window repaints and takes input while the request runs.
  auto step = [&platform](bool ok) {
    platform.processPendingEvents();
    return ok;
  };
  auto fail = [&out](const char* statusText) {
    out.status = statusText;
    return Text();
  };

  if (!step(platform.isSupported())) return fail(status::kNoWinHttp);

  UrlParts url;
  if (!step(platform.crackUrl(in.url, url))) return fail(status::kBadUrl);

  if (!step(platform.openSession(sessionProxyName(in.proxy, url.secure)))) {
    return fail(status::kNoSession);
  }
  if (!step(platform.setTimeouts(timeoutMilliseconds(in.timeoutSeconds)))) {
    return fail(status::kTimeoutsRefused);
  }
  if (!step(platform.connect(url.host, url.port))) return fail(status::kNoConnection);
  if (!step(platform.openRequest(requestVerb(in.method), objectName(url.path, url.extra),
                                 url.secure))) {
    return fail(status::kNoRequest);
  }

  if (!in.userName.empty() && !in.password.empty() &&
      !step(platform.setCredentials(CredentialTarget::server, in.userName, in.password))) {
    return fail(status::kCredentialsRefused);
  }
  if (!in.proxyUserName.empty() && !in.proxyPassword.empty() &&
      !step(platform.setCredentials(CredentialTarget::proxy, in.proxyUserName, in.proxyPassword))) {
    return fail(status::kCredentialsRefused);
  }

  const bool cookieOption = in.cookies.empty()
                                ? platform.setOption(kOptionDisableFeature, kDisableCookies)
                                : platform.setOption(kOptionEnableFeature, kEnableSslRevocation);
  if (!step(cookieOption)) return fail(status::kCookieOptionRefused);

  if (in.noRedirect && !step(platform.setOption(kOptionDisableFeature, kDisableRedirects))) {
    return fail(status::kRedirectOptionRefused);
  }

  // An empty block (no headers, no defaults, no cookies) is simply not added.
  const Text block =
      buildRequestHeaders(in.headers, in.method, in.cookies, in.completeHeaders, in.normalizeNames);
  if (!block.empty() && !step(platform.addRequestHeaders(block))) {
    return fail(status::kHeadersRefused);
  }

  // Posted text goes on the wire as its GBK bytes.
  const Bytes body = in.postBytes.empty() ? bytesOf(in.postText) : in.postBytes;
  if (!step(platform.sendRequest(body))) return fail(status::kSendFailed);
  if (!step(platform.receiveResponse())) return fail(status::kNoResponse);

  // A failed read keeps what was read; the response's status replaces the failure text below.
  // Reading past the page's size or time bound counts as a failed read.
  Bytes received;
  for (;;) {
    if (platform.pastReadDeadline()) {
      out.status = status::kReadFailed;
      break;
    }
    unsigned long available = 0;
    if (!step(platform.queryDataAvailable(available)) || available < 1) break;
    const std::size_t room = kMaxPageBytes - received.size();
    if (room == 0) {
      out.status = status::kReadFailed;
      break;
    }
    const unsigned long want =
        static_cast<unsigned long>(std::min<std::size_t>(available, std::min(room, kReadPortion)));
    if (!step(platform.readData(want, received))) {
      out.status = status::kReadFailed;
      break;
    }
  }

  Text rawHeaders;
  if (!step(platform.queryRawHeaders(rawHeaders))) return {};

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

  out.responseBytes = received;
  const Text page = pageInProgramCharset(textFromBytes(received), received.view());
  platform.processPendingEvents();
  return page;
}

}  // namespace varnock
