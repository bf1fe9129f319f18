/*
 * Carries out one HTTP request as a chain of blocking WinHTTP calls, converting between the
 * program's text and UTF-16 at each step. The handles build on each other: openSession, then
 * connect, then openRequest, after which options, credentials and headers go on the request handle
 * before sendRequest. receiveResponse must succeed before headers or body are read, and the body
 * comes from alternating queryDataAvailable and readData. Two values outlive their step: the
 * timeout, reused by openRequest, and the start tick, read by pastReadDeadline.
 */
#include "platform/winhttp/winhttp_platform.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/framework.h"
#include "platform/base/wide.h"

namespace varnock {

// setOption hands its numbers to WinHTTP unchanged, so these constants must equal the SDK's; a
// mismatch stops the build.
static_assert(kOptionDisableFeature == WINHTTP_OPTION_DISABLE_FEATURE);
static_assert(kOptionEnableFeature == WINHTTP_OPTION_ENABLE_FEATURE);
static_assert(kDisableCookies == WINHTTP_DISABLE_COOKIES);
static_assert(kDisableRedirects == WINHTTP_DISABLE_REDIRECTS);
static_assert(kEnableSslRevocation == WINHTTP_ENABLE_SSL_REVOCATION);

namespace {

std::wstring wide(const Text& text) { return toWide(text); }

// `length` UTF-16 characters from WinHTTP as GBK text.
Text ansi(const wchar_t* characters, std::size_t length) {
  // A URL part that is absent can come back as a null pointer or with length 0; both become empty
  // text.
  if (characters == nullptr || length == 0) return {};
  return fromWide(std::wstring_view(characters, length));
}

}  // namespace

bool WinHttpPlatform::isSupported() { return winhttp::WinHttpCheckPlatform() != FALSE; }

bool WinHttpPlatform::crackUrl(const Text& url, UrlParts& parts) {
  // The cracked parts point into this string, so it must live until the last ansi() call below has
  // copied them.
  const std::wstring wideUrl = wide(url);
  URL_COMPONENTS components{};
  components.dwStructSize = sizeof(components);
  // -1 lengths: the parts come back as pointers into wideUrl with their lengths.
  components.dwSchemeLength = static_cast<DWORD>(-1);
  components.dwHostNameLength = static_cast<DWORD>(-1);
  components.dwUrlPathLength = static_cast<DWORD>(-1);
  components.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!winhttp::WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &components)) return false;
  parts.host = ansi(components.lpszHostName, components.dwHostNameLength);
  parts.port = components.nPort;
  parts.path = ansi(components.lpszUrlPath, components.dwUrlPathLength);
  parts.extra = ansi(components.lpszExtraInfo, components.dwExtraInfoLength);
  parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

bool WinHttpPlatform::openSession(const Text& proxyName) {
  // Taken before the session opens, so the read deadline covers connecting and sending too, not
  // just reading.
  started_ = GetTickCount64();
  if (proxyName.empty()) {
    session_.reset(winhttp::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  } else {
    const std::wstring name = wide(proxyName);
    session_.reset(winhttp::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(),
                                        WINHTTP_NO_PROXY_BYPASS, 0));
  }
  return session_.valid();
}

bool WinHttpPlatform::setTimeouts(int milliseconds) {
  // Kept for openRequest, which sets one more timeout on the request handle; this must therefore
  // run before openRequest.
  timeoutMs_ = milliseconds;
  // The value limits resolving, connecting, sending and receiving separately, so with 10000 a
  // request can take longer than ten seconds in all.
  return winhttp::WinHttpSetTimeouts(session_.get(), milliseconds, milliseconds, milliseconds,
                                     milliseconds) != FALSE;
}

bool WinHttpPlatform::connect(const Text& host, int port) {
  const std::wstring wideHost = wide(host);
  connection_.reset(winhttp::WinHttpConnect(session_.get(), wideHost.c_str(),
                                            static_cast<INTERNET_PORT>(port), 0));
  return connection_.valid();
}

bool WinHttpPlatform::openRequest(const Text& verb, const Text& objectName, bool secure) {
  const std::wstring wideVerb = wide(verb);
  const std::wstring wideObject = wide(objectName);
  // A null version selects HTTP/1.1. TLS depends on the secure flag alone: port 443 without it
  // would still speak plain HTTP.
  request_.reset(winhttp::WinHttpOpenRequest(
      connection_.get(), wideVerb.c_str(), wideObject.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request_.valid()) return false;
  // The wait for the response head has a timeout of its own, which some WinHTTP
  // implementations (wine's among them) leave unbounded whatever the receive timeout says; a
  // silent server would hold the caller forever. The result is not needed: where the option
  // is unknown, the receive timeout already covers the wait.
  if (timeoutMs_ > 0) {
    DWORD timeout = static_cast<DWORD>(timeoutMs_);
    winhttp::WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeout,
                              sizeof(timeout));
  }
  return true;
}

bool WinHttpPlatform::setCredentials(CredentialTarget target, const Text& userName,
                                     const Text& password) {
  const std::wstring wideUser = wide(userName);
  // Not const, unlike the user name, because it is overwritten after the call.
  std::wstring widePassword = wide(password);
  const DWORD targetNumber =
      target == CredentialTarget::server ? WINHTTP_AUTH_TARGET_SERVER : WINHTTP_AUTH_TARGET_PROXY;
  // The result is held rather than returned at once so that the password is wiped on failure as
  // well.
  const BOOL ok =
      winhttp::WinHttpSetCredentials(request_.get(), targetNumber, WINHTTP_AUTH_SCHEME_BASIC,
                                     wideUser.c_str(), widePassword.c_str(), nullptr);
  // WinHTTP keeps its own copy; ours does not outlive the call.
  SecureZeroMemory(widePassword.data(), widePassword.size() * sizeof(wchar_t));
  return ok != FALSE;
}

bool WinHttpPlatform::setOption(unsigned long option, unsigned long value) {
  DWORD data = value;
  return winhttp::WinHttpSetOption(request_.get(), option, &data, sizeof(data)) != FALSE;
}

bool WinHttpPlatform::addRequestHeaders(const Text& block) {
  const std::wstring wideBlock = wide(block);
  // The length counts UTF-16 characters, not bytes.
  return winhttp::WinHttpAddRequestHeaders(request_.get(), wideBlock.c_str(),
                                           static_cast<DWORD>(wideBlock.size()),
                                           WINHTTP_ADDREQ_FLAG_ADD) != FALSE;
}

bool WinHttpPlatform::sendRequest(const Bytes& body) {
  // The same length is passed as this call's data and as the request total, so the whole body goes
  // out here. WinHTTP may read the buffer until the response is received, so `body` must stay
  // unchanged until receiveResponse returns.
  const DWORD length = static_cast<DWORD>(body.size());
  LPVOID data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
  return winhttp::WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, length,
                                     length, 0) != FALSE;
}

bool WinHttpPlatform::receiveResponse() {
  return winhttp::WinHttpReceiveResponse(request_.get(), nullptr) != FALSE;
}

bool WinHttpPlatform::pastReadDeadline() {
  // Elapsed time since openSession: opened at tick 5000, a check at tick 5250 compares 250 with
  // the deadline. Before openSession started_ is 0 and the result means nothing.
  return GetTickCount64() - started_ >= static_cast<unsigned long long>(kPageReadDeadlineMs);
}

bool WinHttpPlatform::queryDataAvailable(unsigned long& available) {
  DWORD count = 0;
  if (!winhttp::WinHttpQueryDataAvailable(request_.get(), &count)) return false;
  // Written only on success. True with 0 available marks the end of the body, while false is an
  // error.
  available = count;
  return true;
}

bool WinHttpPlatform::readData(unsigned long size, Bytes& body) {
  std::vector<char> buffer(size);
  DWORD read = 0;
  if (!winhttp::WinHttpReadData(request_.get(), buffer.data(), size, &read)) return false;
  // A read may deliver fewer bytes than asked, so only `read` bytes are added, after what earlier
  // calls left in `body`.
  body.append(buffer.data(), read);
  return true;
}

bool WinHttpPlatform::queryRawHeaders(Text& block) {
  DWORD size = 0;
  // This first call has no buffer and is expected to fail; it is made for the byte count it leaves
  // in `size`, so its result is ignored.
  winhttp::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF,
                               WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                               WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return false;
  // `size` is in bytes: 200 gives 100 characters, plus one spare. On success the second call sets
  // it to the length without the terminator, here 198, so 99 characters are converted.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (!winhttp::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF,
                                    WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                                    WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  block = ansi(buffer.data(), size / sizeof(wchar_t));
  return true;
}

void WinHttpPlatform::closeAll() {
  // Children go before parents: request, connection, session. The destructor runs this as well.
  request_.reset();
  connection_.reset();
  session_.reset();
}

void WinHttpPlatform::processPendingEvents() { ui::processPendingMessages(); }

}  // namespace varnock
