// The page fetcher and the service requests over WinInet. Blocking: each call waits for its
// answer (within bounded timeouts), so the caller picks a thread that may wait.
#pragma once

#include <functional>
#include <optional>

#include "text/text.h"
#include "web/fetch/inet_exchange.h"
#include "web/fetch/page_request.h"

namespace varnock {

// One request with the fetcher's thirteen parameters, the fields of PageRequest with their
// defaults; out values are written back into it. Returns the body; empty when the session,
// connection or request cannot be opened.
//   PageRequest request{.url = url, .cookies = Text("s=1")};
//   const Bytes body = pageRequest(request);
Bytes pageRequest(PageRequest& request);

// pageRequest with the URL alone; the body as text up to its first zero byte. Like
// pageRequest it returns within kInetExchangeBoundMs, with at most kMaxPageBytes of body.
[[nodiscard]] Text fetchPage(const Text& url);

// One fresh HTTP/1.0 GET with "Accept: */*" and the MSIE 6.0 agent; the whole body, empty on
// any failure (a read that fails part-way, or a body beyond kMaxPageBytes, included). The
// status code is not looked at. Returns within kInetExchangeBoundMs.
[[nodiscard]] Bytes plainRequest(const Text& url);

// The service's address and the probe's come from the caller, which knows the program's settings.

// Fetches the service's online-count page and hands the label text ("当" ... "线") to
// setLabelText. Meant for a worker thread; setLabelText is called once, on that thread.
void refreshOnlineCount(const Text& serviceBaseUrl,
                        const std::function<void(const Text&)>& setLabelText);

// The service's supporters list as text; empty when it cannot be read.
[[nodiscard]] Text fetchSupportersList(const Text& serviceBaseUrl);

// The start-up connection test: the system reports a connection, a session with the agent
// "test" and the system's proxy settings opens, and probeUrl answers a request that bypasses
// the cache. Bounded by the same timeouts as every other request.
[[nodiscard]] bool internetReachable(const Text& probeUrl);

}  // namespace varnock
