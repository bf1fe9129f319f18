/*
 * Each function here forwards one WinInet call to wininet.dll through its own static function
 * object, all of them sharing a single library description. The parameters and results match the
 * SDK's own functions, so callers use them the same way and see a missing function as an ordinary
 * failed call. Control runs straight through: the arguments go to callOr behind a fallback value,
 * and whatever it gives is returned unchanged.
 */
#include "platform/inet/wininet_calls.h"

#include "platform/base/system_library.h"

namespace varnock::wininet {

namespace {

constexpr SystemLibrary kWinInet{L"wininet.dll"};

}  // namespace

// The leading :: takes the signature from the SDK's declaration, since inside this namespace the
// bare name means the wrapper itself. decltype only reads the type, so it adds no link-time import
// of wininet.dll. #name spells the export, so the argument must be its exact name with the A or W
// suffix: InternetOpenW gives "InternetOpenW". constinit makes the compiler reject an object that
// would need construction at run time.
#define VARNOCK_WININET(name) \
  static constinit SystemFunction<decltype(::name)> function { kWinInet, #name }

BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved) {
  VARNOCK_WININET(InternetGetConnectedState);
  return function.callOr(FALSE, flags, reserved);
}

HINTERNET InternetOpenA(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) {
  VARNOCK_WININET(InternetOpenA);
  return function.callOr(nullptr, agent, access, proxy, bypass, flags);
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  VARNOCK_WININET(InternetOpenW);
  // With the null fallback, downloadToTempFile stops at its first handle check.
  return function.callOr(nullptr, agent, access, proxy, bypass, flags);
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR host, INTERNET_PORT port, LPCSTR user,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  VARNOCK_WININET(InternetConnectA);
  return function.callOr(nullptr, session, host, port, user, password, service, flags, context);
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR host, INTERNET_PORT port, LPCWSTR user,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  VARNOCK_WININET(InternetConnectW);
  return function.callOr(nullptr, session, host, port, user, password, service, flags, context);
}

BOOL InternetCrackUrlA(LPCSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSA parts) {
  VARNOCK_WININET(InternetCrackUrlA);
  return function.callOr(FALSE, url, length, flags, parts);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  VARNOCK_WININET(InternetSetOptionW);
  return function.callOr(FALSE, handle, option, buffer, length);
}

BOOL InternetCloseHandle(HINTERNET handle) {
  VARNOCK_WININET(InternetCloseHandle);
  return function.callOr(FALSE, handle);
}

BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags,
                                DWORD_PTR context) {
  VARNOCK_WININET(InternetQueryDataAvailable);
  return function.callOr(FALSE, request, available, flags, context);
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read) {
  VARNOCK_WININET(InternetReadFile);
  // The fallback has to be FALSE: TRUE with zero bytes read means the end of the body.
  return function.callOr(FALSE, request, buffer, size, read);
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET handle,
                                                    INTERNET_STATUS_CALLBACK callback) {
  VARNOCK_WININET(InternetSetStatusCallbackA);
  // Null is a valid answer here, meaning that no callback was set before, so failure needs
  // WinInet's own invalid value.
  return function.callOr(INTERNET_INVALID_STATUS_CALLBACK, handle, callback);
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version,
                           LPCSTR referrer, LPCSTR* accept, DWORD flags, DWORD_PTR context) {
  VARNOCK_WININET(HttpOpenRequestA);
  return function.callOr(nullptr, connection, verb, object, version, referrer, accept, flags,
                         context);
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID body,
                      DWORD bodyLength) {
  VARNOCK_WININET(HttpSendRequestA);
  return function.callOr(FALSE, request, headers, headersLength, body, bodyLength);
}

BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID body,
                      DWORD bodyLength) {
  VARNOCK_WININET(HttpSendRequestW);
  return function.callOr(FALSE, request, headers, headersLength, body, bodyLength);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  VARNOCK_WININET(HttpQueryInfoA);
  return function.callOr(FALSE, request, level, buffer, length, index);
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  VARNOCK_WININET(HttpQueryInfoW);
  // hasHeaderLines reads GetLastError straight after a FALSE from here to tell a short buffer from
  // other failures, so nothing that could change the last error may run after this call.
  return function.callOr(FALSE, request, level, buffer, length, index);
}

#undef VARNOCK_WININET

}  // namespace varnock::wininet
