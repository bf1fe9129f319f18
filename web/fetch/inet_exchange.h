// One HTTP exchange as the WinInet executor performs it: every value it passes to the
// platform, decided beforehand by portable code so that the decisions can be tested anywhere.
#pragma once

#include <cstdint>
#include <functional>

#include "text/text.h"
#include "web/fetch/page_limits.h"

namespace varnock {

// WinInet values used by the request logic (the executor passes them on unchanged).
inline constexpr std::uint32_t kInternetFlagReload = 0x80000000u;
inline constexpr std::uint32_t kInternetFlagNoCacheWrite = 0x04000000u;
inline constexpr std::uint32_t kInternetFlagPragmaNoCache = 0x00000100u;
inline constexpr std::uint32_t kInternetFlagNeedFile = 0x00000010u;
inline constexpr std::uint32_t kInternetFlagNoCookies = 0x00080000u;
inline constexpr std::uint32_t kInternetFlagNoAutoRedirect = 0x00200000u;
inline constexpr std::uint32_t kInternetFlagSecure = 0x00800000u;
inline constexpr std::uint32_t kInternetFlagIgnoreRedirectToHttps = 0x00004000u;
inline constexpr std::uint32_t kSecurityFlagIgnoreRedirectToHttp = 0x00008000u;
inline constexpr std::uint32_t kSecurityFlagIgnoreRedirectToHttps = 0x00004000u;

inline constexpr int kAccessDirect = 1;
inline constexpr int kAccessProxy = 3;

inline constexpr int kInetConnectTimeoutMs = 15000;
inline constexpr int kInetSendTimeoutMs = 30000;
inline constexpr int kInetReceiveTimeoutMs = 30000;

// The longest one exchange with the default bounds can take, whatever the server does:
// connecting, sending, the wait for the response head, then reading until the page's deadline
// and one last wait for data (plus time for the platform's own work).
inline constexpr int kInetExchangeBoundMs =
    kInetConnectTimeoutMs + kInetSendTimeoutMs + kPageReadDeadlineMs + kInetReceiveTimeoutMs + 5000;

struct InetExchange {
  Text agent;
  int accessType = kAccessDirect;
  Text proxyName;  // only with kAccessProxy
  Text host;
  int port = 80;
  Text verb = "GET";
  Text path = "/";
  Text httpVersion = "HTTP/1.1";
  std::uint32_t flags = 0;
  bool setSecurityFlags = false;
  std::uint32_t securityFlags = 0;
  Text headers;  // CR LF joined lines, may be empty
  bool sendBody = false;
  Bytes body;
  // Bounds in milliseconds on connecting, sending and each wait for data, so that a silent
  // server cannot hold the caller forever.
  int connectTimeoutMs = kInetConnectTimeoutMs;
  int sendTimeoutMs = kInetSendTimeoutMs;
  int receiveTimeoutMs = kInetReceiveTimeoutMs;
};

struct InetOutcome {
  bool opened = false;  // session, connection and request handles were all opened
  // What was read before the end or the first failure; reading also stops, as after a
  // failure, at kMaxPageBytes or kPageReadDeadlineMs after the exchange began.
  Bytes body;
  // A read failed, the body ended before its declared length, or the page's size or time bound
  // stopped the reading: body is incomplete.
  bool readFailed = false;
  Text rawHeaders;  // the response header block, whole; empty when there was no response
};

using InetExecutor = std::function<InetOutcome(const InetExchange&)>;

}  // namespace varnock
