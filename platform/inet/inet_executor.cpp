#include "platform/inet/inet_executor.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

#include "platform/base/unique_handle.h"

namespace varnock {

namespace {

void closeInternet(HINTERNET handle) { InternetCloseHandle(handle); }
using UniqueInternet = UniqueHandle<HINTERNET, closeInternet>;

void setTimeout(HINTERNET handle, DWORD option, int milliseconds) {
  DWORD value = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
  InternetSetOptionW(handle, option, &value, sizeof value);
}

// Wine never fires the default receive timeout and does not pass a session's timeouts on to
// its connections, so every handle gets its own bounds.
void boundWaits(HINTERNET handle, const InetExchange& exchange) {
  setTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, exchange.connectTimeoutMs);
  setTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, exchange.sendTimeoutMs);
  setTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, exchange.receiveTimeoutMs);
  setTimeout(handle, INTERNET_OPTION_DATA_SEND_TIMEOUT, exchange.sendTimeoutMs);
  setTimeout(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, exchange.receiveTimeoutMs);
}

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
  boundWaits(session.get(), exchange);

  UniqueInternet connection(InternetConnectA(session.get(), exchange.host.c_str(),
                                             static_cast<INTERNET_PORT>(exchange.port), "", "",
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    return outcome;
  }
  boundWaits(connection.get(), exchange);

  UniqueInternet request(HttpOpenRequestA(connection.get(), exchange.verb.c_str(),
                                          exchange.path.c_str(), exchange.httpVersion.c_str(),
                                          nullptr, nullptr, exchange.flags, 0));
  if (!request) {
    return outcome;
  }
  outcome.opened = true;
  boundWaits(request.get(), exchange);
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
  outcome.rawHeaders = rawResponseHeaders(request.get());
  // Closed in the order request, connection, session by the owners' reverse destruction.
  return outcome;
}

}  // namespace varnock
