// The page fetcher's request logic: the thirteen parameters of one request, what is sent for
// them, and what is made of the response. The platform part is an InetExecutor.
#pragma once

#include <optional>

#include "text/text.h"
#include "web/fetch/inet_exchange.h"

namespace varnock {

inline constexpr const char* kPageFetcherAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Parameters in their order; out values are written back into the same object.
struct PageRequest {
  Text url;
  int method = 0;  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT
  Text postText;
  std::optional<Text> cookies;  // not supplied differs from supplied empty
  Text returnedCookies;         // out
  Text headers;                 // in/out: on return the block that was sent
  Text returnedHeaders;         // out
  bool noRedirect = false;
  Bytes postBytes;  // in/out
  Text proxy;       // "host:port", empty for a direct connection
  bool autoMergeCookies = true;
  bool completeHeaders = true;
  bool normalizeNames = true;
};

// Verb for a method number; numbers outside 0..7 mean GET.
[[nodiscard]] Text verbForMethod(int method);
// The session agent: the text of the caller's User-Agent line, else the fetcher's own.
[[nodiscard]] Text agentForHeaders(std::string_view headers);
// The header block with the default lines the caller left out (Accept, Referer,
// Accept-Language, and Content-Type for POST).
[[nodiscard]] Text completeRequestHeaders(std::string_view headers, std::string_view url,
                                          int method);

// Runs the request through the executor. Returns the body; empty when the session,
// connection or request could not be opened, in which case only `headers` has changed
// (normalised when asked) and the other out values are as the caller left them.
Bytes runPageRequest(PageRequest& request, const InetExecutor& execute);

}  // namespace varnock
