#include "platform/inet/inet_executor.h"

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"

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
    if (wininet::HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size,
                                nullptr)) {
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
  if (!wininet::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                               &size, nullptr)) {
    return {};
  }
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
  std::vector<char> buffer(2048);
  size = static_cast<DWORD>(buffer.size());
  if (!wininet::HttpQueryInfoA(request, HTTP_QUERY_LOCATION, buffer.data(), &size, nullptr))
    return {};
  return Text(buffer.data(), size);
}

Text toLowerAscii(Text text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The handles of one exchange, closed in the order request, connection, session by the
// members' reverse destruction.
struct InetHandles {
  UniqueInternet session;
  UniqueInternet connection;
  UniqueInternet request;
};

// Where one request of the exchange goes: the first, then each redirect's.
struct Hop {
  Text host;
  int port = 80;
  Text path;
  std::uint32_t flags = 0;
};

void boundWaitsOf(const InetExchange& exchange, HINTERNET handle) {
  boundWaits(handle, exchange.connectTimeoutMs, exchange.sendTimeoutMs, exchange.receiveTimeoutMs);
}

UniqueInternet openSession(const InetExchange& exchange) {
  const bool viaProxy = exchange.accessType == kAccessProxy;
  UniqueInternet session(wininet::InternetOpenA(
      exchange.agent.c_str(), viaProxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
      viaProxy ? exchange.proxyName.c_str() : nullptr, viaProxy ? "" : nullptr, 0));
  if (session) boundWaitsOf(exchange, session.get());
  return session;
}

// Opens the connection and the request of one hop and sends the request. False when a handle
// cannot be opened; a failed send is not reported: the reads then find nothing.
bool sendHop(const InetExchange& exchange, const Hop& hop, InetHandles& handles,
             InetOutcome& outcome) {
  handles.request.reset();
  handles.connection.reset(wininet::InternetConnectA(handles.session.get(), hop.host.c_str(),
                                                     static_cast<INTERNET_PORT>(hop.port), "", "",
                                                     INTERNET_SERVICE_HTTP, 0, 0));
  if (!handles.connection) return false;
  boundWaitsOf(exchange, handles.connection.get());

  handles.request.reset(wininet::HttpOpenRequestA(handles.connection.get(), exchange.verb.c_str(),
                                                  hop.path.c_str(), exchange.httpVersion.c_str(),
                                                  nullptr, nullptr, hop.flags, 0));
  if (!handles.request) return false;
  outcome.opened = true;
  boundWaitsOf(exchange, handles.request.get());
  if (exchange.setSecurityFlags) {
    DWORD securityFlags = exchange.securityFlags;
    wininet::InternetSetOptionW(handles.request.get(), INTERNET_OPTION_SECURITY_FLAGS,
                                &securityFlags, sizeof securityFlags);
  }

  const Text& headers = exchange.headers;
  wininet::HttpSendRequestA(handles.request.get(), headers.empty() ? nullptr : headers.c_str(),
                            static_cast<DWORD>(headers.size()),
                            exchange.sendBody && !exchange.body.empty()
                                ? const_cast<char*>(exchange.body.data())
                                : nullptr,
                            exchange.sendBody ? static_cast<DWORD>(exchange.body.size()) : 0);
  return true;
}

// Turns `hop` into the one a redirect's Location leads to. False when there is none, or it
// leads elsewhere than to an http or https address (file:, ftp: and the like).
bool followRedirect(const Text& location, Hop& hop) {
  if (location.empty()) return false;
  if (location[0] == '/') {
    hop.path = location;
    return true;
  }
  const Text lower = toLowerAscii(location.substr(0, 8));
  const bool secure = lower.rfind("https://", 0) == 0;
  if (!secure && lower.rfind("http://", 0) != 0) return false;
  hop.host = urlHost(location);
  hop.port = urlPort(location);
  hop.path = urlPath(location);
  hop.flags = secure ? (hop.flags | kInternetFlagSecure) & ~kInternetFlagIgnoreRedirectToHttps
                     : (hop.flags & ~kInternetFlagSecure) | kInternetFlagIgnoreRedirectToHttps;
  return true;
}

bool pastDeadline(ULONGLONG started) {
  return GetTickCount64() - started >= static_cast<ULONGLONG>(kPageReadDeadlineMs);
}

// Reads the body into the outcome, within the page's size and time bounds.
void readBody(HINTERNET request, ULONGLONG started, InetOutcome& outcome) {
  // Only what has arrived is read: a read of a whole block could wait for a server that sends a
  // byte at a time far beyond the deadline.
  char block[1024];
  for (;;) {
    DWORD available = 0;
    if (pastDeadline(started) || !wininet::InternetQueryDataAvailable(request, &available, 0, 0)) {
      outcome.readFailed = true;
      break;
    }
    if (available == 0) break;  // the end of the body
    const std::size_t room = kMaxPageBytes - outcome.body.size();
    DWORD read = 0;
    if (room == 0 ||
        !wininet::InternetReadFile(
            request, block,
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
  if (wininet::HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                              &declared, &size, nullptr) &&
      outcome.body.size() < declared) {
    outcome.readFailed = true;
  }
}

}  // namespace

// Every text handed to WinInet here goes on the wire (agent, host, path, header lines with their
// cookies and referer), so it is passed as the bytes it is through the A functions. The W
// functions would turn it back into bytes through the system code page, and GBK text would
// leave as "??" wherever that code page is not 936.
InetOutcome runInetExchange(const InetExchange& exchange) {
  const ULONGLONG started = GetTickCount64();
  InetOutcome outcome;
  InetHandles handles;
  handles.session = openSession(exchange);
  if (!handles.session) return outcome;

  // WinInet under wine follows a redirect loop without end, so redirects are followed here,
  // at most kMaxRedirects of them, and only to http and https addresses.
  const bool followHere = (exchange.flags & kInternetFlagNoAutoRedirect) == 0;
  Hop hop{exchange.host, exchange.port, exchange.path,
          exchange.flags | kInternetFlagNoAutoRedirect};
  for (int redirects = 0;; ++redirects) {
    if (!sendHop(exchange, hop, handles, outcome)) return outcome;
    if (!followHere || redirects >= kMaxRedirects || pastDeadline(started)) break;
    if (!followRedirect(redirectTarget(handles.request.get()), hop)) break;
  }

  readBody(handles.request.get(), started, outcome);
  outcome.rawHeaders = rawResponseHeaders(handles.request.get());
  return outcome;
}

}  // namespace varnock
