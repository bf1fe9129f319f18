/*
 * Forwards WinHTTP calls to functions looked up by name in winhttp.dll, so the program does not
 * import the library directly. Each wrapper has the parameters of the SDK function it is named
 * after, holds its own static function object, and passes its arguments on through callOr. The
 * first argument of callOr is the result for a missing function: FALSE for status calls, null for
 * those that return a handle. No other state is kept here; the order of calls is up to the caller.
 */
#include "platform/winhttp/winhttp_calls.h"

#include "platform/base/system_library.h"

namespace varnock::winhttp {

namespace {

constexpr SystemLibrary kWinHttp{L"winhttp.dll"};

}  // namespace

// Inside this namespace the plain name means the wrapper itself, so `::name` is needed to take the
// type from the SDK declaration. `#name` turns the same word into the export name, so a misspelt
// name fails to compile. constinit demands constant initialisation, which is why kWinHttp has to
// be constexpr.
#define VARNOCK_WINHTTP(name) \
  static constinit SystemFunction<decltype(::name)> function { kWinHttp, #name }

BOOL WinHttpCheckPlatform() {
  VARNOCK_WINHTTP(WinHttpCheckPlatform);
  // This FALSE is what makes WinHttpPlatform::isSupported answer false when the library is absent.
  return function.callOr(FALSE);
}

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD length, DWORD flags, LPURL_COMPONENTS parts) {
  VARNOCK_WINHTTP(WinHttpCrackUrl);
  return function.callOr(FALSE, url, length, flags, parts);
}

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  VARNOCK_WINHTTP(WinHttpOpen);
  return function.callOr(nullptr, agent, access, proxy, bypass, flags);
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
  VARNOCK_WINHTTP(WinHttpSetTimeouts);
  return function.callOr(FALSE, handle, resolve, connect, send, receive);
}

HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR host, INTERNET_PORT port, DWORD reserved) {
  VARNOCK_WINHTTP(WinHttpConnect);
  return function.callOr(nullptr, session, host, port, reserved);
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version,
                             LPCWSTR referrer, LPCWSTR* accept, DWORD flags) {
  VARNOCK_WINHTTP(WinHttpOpenRequest);
  return function.callOr(nullptr, connection, verb, object, version, referrer, accept, flags);
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  VARNOCK_WINHTTP(WinHttpSetOption);
  return function.callOr(FALSE, handle, option, buffer, length);
}

BOOL WinHttpSetCredentials(HINTERNET request, DWORD target, DWORD scheme, LPCWSTR user,
                           LPCWSTR password, LPVOID reserved) {
  VARNOCK_WINHTTP(WinHttpSetCredentials);
  return function.callOr(FALSE, request, target, scheme, user, password, reserved);
}

BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers) {
  VARNOCK_WINHTTP(WinHttpAddRequestHeaders);
  return function.callOr(FALSE, request, headers, length, modifiers);
}

BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID body,
                        DWORD bodyLength, DWORD totalLength, DWORD_PTR context) {
  VARNOCK_WINHTTP(WinHttpSendRequest);
  return function.callOr(FALSE, request, headers, headersLength, body, bodyLength, totalLength,
                         context);
}

BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved) {
  VARNOCK_WINHTTP(WinHttpReceiveResponse);
  return function.callOr(FALSE, request, reserved);
}

BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD available) {
  VARNOCK_WINHTTP(WinHttpQueryDataAvailable);
  return function.callOr(FALSE, request, available);
}

BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read) {
  VARNOCK_WINHTTP(WinHttpReadData);
  return function.callOr(FALSE, request, buffer, size, read);
}

BOOL WinHttpQueryHeaders(HINTERNET request, DWORD level, LPCWSTR name, LPVOID buffer,
                         LPDWORD length, LPDWORD index) {
  VARNOCK_WINHTTP(WinHttpQueryHeaders);
  // The fallback leaves `length` as it was, so a size query that started at 0 still reads 0 and
  // queryRawHeaders gives up there.
  return function.callOr(FALSE, request, level, name, buffer, length, index);
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  VARNOCK_WINHTTP(WinHttpCloseHandle);
  return function.callOr(FALSE, handle);
}

#undef VARNOCK_WINHTTP

}  // namespace varnock::winhttp
