#include "platform/inet/page_fetcher.h"

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"
#include "platform/inet/internet_bounds.h"
#include "platform/inet/internet_handle.h"
#include "platform/inet/inet_executor.h"
#include "web/fetch/header_text.h"
#include "web/fetch/page_request.h"
#include "web/fetch/service_protocol.h"

namespace varnock {

Bytes pageRequest(PageRequest& request) { return runPageRequest(request, runInetExchange); }

Text fetchPage(const Text& url) {
  PageRequest request{.url = url};
  return textFromBytes(pageRequest(request));
}

Bytes plainRequest(const Text& url) {
  InetOutcome outcome = runInetExchange(plainRequestExchange(url));
  // Any failure gives an empty body, a read that failed part-way (or hit the page's bounds)
  // included.
  return outcome.readFailed ? Bytes() : std::move(outcome.body);
}

void refreshOnlineCount(const Text& serviceBaseUrl,
                        const std::function<void(const Text&)>& setLabelText) {
  const Text page = textFromBytes(plainRequest(serviceBaseUrl + kOnlineCountPath));
  setLabelText(onlineCountLabelText(page));
}

Text fetchSupportersList(const Text& serviceBaseUrl) {
  return textFromBytes(plainRequest(serviceBaseUrl + kSupportersListPath));
}

bool internetReachable(const Text& probeUrl) {
  DWORD state = 0;
  if (!wininet::InternetGetConnectedState(&state, 0)) {
    return false;
  }
  UniqueInternet session(
      wininet::InternetOpenW(L"test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    return false;
  }
  // The page is opened with its own connection and request handles rather than
  // InternetOpenUrl, so that the bounded timeouts can be set on them before anything waits.
  const InetExchange bounds;
  // Host and path go on the wire as the bytes they are (see inet_executor.cpp).
  const Text host = urlHost(probeUrl);
  UniqueInternet connection(wininet::InternetConnectA(
      session.get(), host.c_str(), static_cast<INTERNET_PORT>(urlPort(probeUrl)), nullptr, nullptr,
      INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    return false;
  }
  const bool secure = asciiLower(left(probeUrl, 8)) == "https://";
  const Text path = urlPath(probeUrl);
  UniqueInternet request(wininet::HttpOpenRequestA(
      connection.get(), "GET", path.c_str(), nullptr, nullptr, nullptr,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0),
      0));
  if (!request) {
    return false;
  }
  for (HINTERNET handle : {connection.get(), request.get()}) {
    boundWaits(handle, bounds.connectTimeoutMs, bounds.sendTimeoutMs, bounds.receiveTimeoutMs);
  }
  return wininet::HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0) != FALSE;
}

}  // namespace varnock
