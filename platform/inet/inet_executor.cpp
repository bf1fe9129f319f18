#include "platform/inet/inet_executor.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

#include "platform/base/unique_handle.h"
#include "platform/base/wide.h"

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

// The whole raw header block, however long it is.
Text rawResponseHeaders(HINTERNET request) {
  std::vector<wchar_t> buffer(4096);
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr)) {
      return fromWide(std::wstring_view(buffer.data(), size / sizeof(wchar_t)));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return {};
    }
    // size now holds the bytes needed, terminator included.
    buffer.resize(std::max<std::size_t>(size / sizeof(wchar_t) + 1, buffer.size() * 2));
  }
  return {};
}

}  // namespace

InetOutcome runInetExchange(const InetExchange& exchange) {
  InetOutcome outcome;
  const bool viaProxy = exchange.accessType == kAccessProxy;
  const std::wstring agent = toWide(exchange.agent);
  const std::wstring proxyName = toWide(exchange.proxyName);
  UniqueInternet session(
      InternetOpenW(agent.c_str(), viaProxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                    viaProxy ? proxyName.c_str() : nullptr, viaProxy ? L"" : nullptr, 0));
  if (!session) {
    return outcome;
  }
  boundWaits(session.get(), exchange);

  const std::wstring host = toWide(exchange.host);
  UniqueInternet connection(InternetConnectW(session.get(), host.c_str(),
                                             static_cast<INTERNET_PORT>(exchange.port), L"", L"",
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    return outcome;
  }
  boundWaits(connection.get(), exchange);

  const std::wstring verb = toWide(exchange.verb);
  const std::wstring path = toWide(exchange.path);
  const std::wstring version = toWide(exchange.httpVersion);
  UniqueInternet request(HttpOpenRequestW(connection.get(), verb.c_str(), path.c_str(),
                                          version.c_str(), nullptr, nullptr, exchange.flags, 0));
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
  const std::wstring headers = toWide(exchange.headers);
  HttpSendRequestW(request.get(), headers.empty() ? nullptr : headers.c_str(),
                   static_cast<DWORD>(headers.size()),
                   exchange.sendBody && !exchange.body.empty()
                       ? const_cast<char*>(exchange.body.data())
                       : nullptr,
                   exchange.sendBody ? static_cast<DWORD>(exchange.body.size()) : 0);

  char block[1024];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.get(), block, sizeof block, &read) || read == 0) {
      break;
    }
    outcome.body.append(block, read);
  }
  outcome.rawHeaders = rawResponseHeaders(request.get());
  // Closed in the order request, connection, session by the owners' reverse destruction.
  return outcome;
}

}  // namespace varnock
