#include "platform/inet/inet_executor.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

#include "platform/inet/internet_bounds.h"
#include "platform/inet/internet_handle.h"
#include "web/fetch/header_text.h"

namespace varnock {

namespace {

// The whole raw header block as the bytes that came, however long it is.
Text rawResponseHeaders(HINTERNET request) {
  std::vector<char> buffer(4096);
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr)) {
      return Text(buffer.data(), size);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return {};
    }
    // size now holds the bytes needed, terminator included.
    buffer.resize(std::max<std::size_t>(size + 1, buffer.size() * 2));
  }
  return {};
}

constexpr int kMaxRedirects = 10;

// The Location of a redirecting response (301, 302, 303, 307, 308); empty for any other.
Text redirectTarget(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return {};
  }
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
  std::vector<char> buffer(2048);
  size = static_cast<DWORD>(buffer.size());
  if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, buffer.data(), &size, nullptr)) return {};
  return Text(buffer.data(), size);
}

Text toLowerAscii(Text text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// Every text handed to WinInet here goes on the wire (agent, host, path, header lines with their
// cookies and referer), so it is passed as the bytes it is through the A functions. The W
// functions would turn it back into bytes through the system code page, and GBK text would
// leave as "??" wherever that code page is not 936.
InetOutcome runInetExchange(const InetExchange& exchange) {
  const ULONGLONG started = GetTickCount64();
  InetOutcome outcome;
  const bool viaProxy = exchange.accessType == kAccessProxy;
  UniqueInternet session(InternetOpenA(
      exchange.agent.c_str(), viaProxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
      viaProxy ? exchange.proxyName.c_str() : nullptr, viaProxy ? "" : nullptr, 0));
  if (!session) {
    return outcome;
  }
  boundWaits(session.get(), exchange.connectTimeoutMs, exchange.sendTimeoutMs,
             exchange.receiveTimeoutMs);

  // WinInet under wine follows a redirect loop without end, so redirects are followed here,
  // at most kMaxRedirects of them, and only to http and https addresses.
  const bool followHere = (exchange.flags & kInternetFlagNoAutoRedirect) == 0;
  std::uint32_t flags = exchange.flags | kInternetFlagNoAutoRedirect;
  Text host = exchange.host;
  int port = exchange.port;
  Text path = exchange.path;
  UniqueInternet connection;
  UniqueInternet request;
  for (int hop = 0;; ++hop) {
    request.reset();
    connection.reset(InternetConnectA(session.get(), host.c_str(), static_cast<INTERNET_PORT>(port),
                                      "", "", INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
      return outcome;
    }
    boundWaits(connection.get(), exchange.connectTimeoutMs, exchange.sendTimeoutMs,
               exchange.receiveTimeoutMs);

    request.reset(HttpOpenRequestA(connection.get(), exchange.verb.c_str(), path.c_str(),
                                   exchange.httpVersion.c_str(), nullptr, nullptr, flags, 0));
    if (!request) {
      return outcome;
    }
    outcome.opened = true;
    boundWaits(request.get(), exchange.connectTimeoutMs, exchange.sendTimeoutMs,
               exchange.receiveTimeoutMs);
    if (exchange.setSecurityFlags) {
      DWORD securityFlags = exchange.securityFlags;
      InternetSetOptionW(request.get(), INTERNET_OPTION_SECURITY_FLAGS, &securityFlags,
                         sizeof securityFlags);
    }

    // A failed send is not reported: the reads below then find nothing.
    const Text& headers = exchange.headers;
    HttpSendRequestA(request.get(), headers.empty() ? nullptr : headers.c_str(),
                     static_cast<DWORD>(headers.size()),
                     exchange.sendBody && !exchange.body.empty()
                         ? const_cast<char*>(exchange.body.data())
                         : nullptr,
                     exchange.sendBody ? static_cast<DWORD>(exchange.body.size()) : 0);

    if (!followHere || hop >= kMaxRedirects ||
        GetTickCount64() - started >= static_cast<ULONGLONG>(kPageReadDeadlineMs)) {
      break;
    }
    const Text location = redirectTarget(request.get());
    if (location.empty()) break;
    if (location[0] == '/') {
      path = location;
      continue;
    }
    const Text lower = toLowerAscii(location.substr(0, 8));
    const bool secure = lower.rfind("https://", 0) == 0;
    if (!secure && lower.rfind("http://", 0) != 0) break;  // file:, ftp: and the like
    host = urlHost(location);
    port = urlPort(location);
    path = urlPath(location);
    flags = secure ? (flags | kInternetFlagSecure) & ~kInternetFlagIgnoreRedirectToHttps
                   : (flags & ~kInternetFlagSecure) | kInternetFlagIgnoreRedirectToHttps;
  }

  // Only what has arrived is read: a read of a whole block could wait for a server that sends a
  // byte at a time far beyond the deadline.
  char block[1024];
  for (;;) {
    DWORD available = 0;
    if (GetTickCount64() - started >= static_cast<ULONGLONG>(kPageReadDeadlineMs) ||
        !InternetQueryDataAvailable(request.get(), &available, 0, 0)) {
      outcome.readFailed = true;
      break;
    }
    if (available == 0) break;  // the end of the body
    const std::size_t room = kMaxPageBytes - outcome.body.size();
    DWORD read = 0;
    if (room == 0 ||
        !InternetReadFile(
            request.get(), block,
            static_cast<DWORD>(std::min<std::size_t>({available, sizeof block, room})), &read)) {
      outcome.readFailed = true;
      break;
    }
    if (read == 0) break;
    outcome.body.append(block, read);
  }
  // A body that ends before its declared length was cut short too.
  DWORD declared = 0;
  DWORD size = sizeof declared;
  if (HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &declared,
                     &size, nullptr) &&
      outcome.body.size() < declared) {
    outcome.readFailed = true;
  }
  outcome.rawHeaders = rawResponseHeaders(request.get());
  // Closed in the order request, connection, session by the owners' reverse destruction.
  return outcome;
}

}  // namespace varnock
