#include "platform/inet/temp_file_download.h"

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "platform/inet/internet_bounds.h"
#include "platform/inet/internet_handle.h"
#include "platform/base/wide.h"
#include "web/fetch/header_text.h"
#include "web/fetch/inet_exchange.h"
#include "web/fetch/service_protocol.h"

namespace varnock {

namespace {

std::wstring newTempPath(std::wstring_view suffix) {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  static std::atomic<unsigned> counter{0};
  return std::wstring(folder) + L"Varnock-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++counter) + std::wstring(suffix);
}

// Whether the answer has a header line after its status line. Bytes that are not HTTP at all
// come through WinInet as a made-up "200 OK" without one, whose body is all of them.
bool hasHeaderLines(HINTERNET request) {
  std::vector<wchar_t> buffer(256);
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (!wininet::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size,
                               nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.resize(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (!wininet::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size,
                                 nullptr)) {
      return false;
    }
  }
  const std::wstring_view raw(buffer.data(), size / sizeof(wchar_t));
  const std::size_t end = raw.find(L"\r\n");
  return end != std::wstring_view::npos &&
         raw.find_first_not_of(std::wstring_view(L"\r\n\0", 3), end) != std::wstring_view::npos;
}

// Reads the whole body of an opened request into `file`; false past maxBytes or on a failure.
bool copyBody(HINTERNET request, HANDLE file, std::size_t maxBytes, ULONGLONG started) {
  std::vector<char> block(16384);
  std::size_t total = 0;
  DWORD declared = 0;
  DWORD size = sizeof declared;
  const bool hasLength = wininet::HttpQueryInfoW(
      request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &declared, &size, nullptr);
  for (;;) {
    // Nothing beyond the declared length reaches the file.
    if (hasLength && total >= declared) return total > 0;
    // Only what has arrived is read, so that a server sending a byte at a time meets the
    // deadline.
    DWORD available = 0;
    if (GetTickCount64() - started >= static_cast<ULONGLONG>(kTempFileReadDeadlineMs) ||
        !wininet::InternetQueryDataAvailable(request, &available, 0, 0)) {
      return false;
    }
    DWORD read = 0;
    DWORD want = available == 0 ? 1 : std::min<DWORD>(available, block.size());
    if (hasLength) want = std::min<DWORD>(want, static_cast<DWORD>(declared - total));
    if (!wininet::InternetReadFile(request, block.data(), want, &read)) {
      return false;
    }
    // A body that ends before its declared length was cut short.
    if (read == 0) return total > 0 && !hasLength;
    total += read;
    if (total > maxBytes) return false;
    DWORD written = 0;
    if (!WriteFile(file, block.data(), read, &written, nullptr) || written != read) return false;
  }
}

}  // namespace

std::wstring downloadToTempFile(const Text& url, std::wstring_view suffix, std::size_t maxBytes) {
  const ULONGLONG started = GetTickCount64();
  if (!isWebAddress(url)) return {};
  UniqueInternet session(
      wininet::InternetOpenW(L"Varnock", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return {};
  const std::wstring host = toWide(urlHost(url));
  UniqueInternet connection(wininet::InternetConnectW(
      session.get(), host.c_str(), static_cast<INTERNET_PORT>(urlPort(url)), nullptr, nullptr,
      INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  boundWaits(connection.get(), kInetConnectTimeoutMs, kInetSendTimeoutMs, kInetReceiveTimeoutMs);
  const bool secure = asciiLower(left(url, 8)) == "https://";
  // The path's bytes go on the wire as they are.
  const Text path = urlPath(url);
  UniqueInternet request(wininet::HttpOpenRequestA(
      connection.get(), "GET", path.c_str(), nullptr, nullptr, nullptr,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
          (secure ? INTERNET_FLAG_SECURE : 0),
      0));
  if (!request) return {};
  boundWaits(request.get(), kInetConnectTimeoutMs, kInetSendTimeoutMs, kInetReceiveTimeoutMs);
  if (!wininet::HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) return {};
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!wininet::HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                               &status, &size, nullptr) ||
      status != 200) {
    return {};
  }
  if (!hasHeaderLines(request.get())) return {};
  const std::wstring target = newTempPath(suffix);
  if (target.empty()) return {};
  bool complete = false;
  {
    UniqueFileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) return {};
    complete = copyBody(request.get(), file.get(), maxBytes, started);
  }
  if (!complete) {
    DeleteFileW(target.c_str());
    return {};
  }
  return target;
}

void removeTempFile(const std::wstring& path) {
  if (!path.empty()) DeleteFileW(path.c_str());
}

}  // namespace varnock
