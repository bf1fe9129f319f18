#include "platform/inet/resumable_downloader.h"

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/inet/internet_bounds.h"
#include "platform/inet/internet_completion.h"
#include "platform/inet/internet_handle.h"
#include "platform/base/handles.h"
#include "platform/base/wide.h"
#include "text/files.h"
#include "web/download/download_rules.h"

namespace varnock {

void ResumableDownloader::closeFile(void* file) { CloseHandle(static_cast<HANDLE>(file)); }

namespace {

// A response header as text; empty when the response has none.
Text queryHeader(HINTERNET request, DWORD info) {
  std::vector<char> buffer(256);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (wininet::HttpQueryInfoA(request, info, buffer.data(), &size, nullptr)) {
      return Text(buffer.data(), size);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buffer.resize(size + 1);
  }
  return {};
}

int queryStatus(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!wininet::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                               &size, nullptr)) {
    return 0;
  }
  return static_cast<int>(status);
}

// The parts of the request URL that a connection and a request need.
struct UrlParts {
  Text host;
  INTERNET_PORT port = 0;
  bool secure = false;
  Text path;  // path and query
};

bool crackUrl(const Text& url, UrlParts& parts) {
  std::vector<char> host(url.size() + 1);
  std::vector<char> path(url.size() + 1);
  std::vector<char> extra(url.size() + 1);
  URL_COMPONENTSA components{};
  components.dwStructSize = sizeof components;
  components.lpszHostName = host.data();
  components.dwHostNameLength = static_cast<DWORD>(host.size());
  components.lpszUrlPath = path.data();
  components.dwUrlPathLength = static_cast<DWORD>(path.size());
  components.lpszExtraInfo = extra.data();
  components.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!wininet::InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) {
    return false;
  }
  parts.host.assign(components.lpszHostName, components.dwHostNameLength);
  parts.port = components.nPort;
  parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
  parts.path.assign(components.lpszUrlPath, components.dwUrlPathLength);
  parts.path.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  if (parts.path.empty()) parts.path.push_back('/');
  return !parts.host.empty();
}

// Whether a raw header block (status line first) holds any header line after its status line.
bool hasHeaderLines(const Text& raw) {
  const std::size_t end = raw.find("\r\n");
  return end != Text::npos &&
         raw.find_first_not_of(std::string_view("\r\n\0", 3), end) != Text::npos;
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Points parts at a redirect's Location: a path on the same server, or an http or https
// address; false for anything else (file:, ftp: and the like, or nothing).
bool followLocation(const Text& location, UrlParts& parts) {
  if (location.empty()) return false;
  if (location[0] == '/') {
    parts.path = location;
    return true;
  }
  Text scheme = location.substr(0, 8);
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) return false;
  return crackUrl(location, parts);
}

bool folderExists(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Beyond the platform's own bounds, how long a pending call may take to report its end.
constexpr int kCompletionMarginMs = 1000;
// How often the wait for a pending call of the body looks for a stop request.
constexpr DWORD kPendingSliceMs = 250;

bool writeAll(HANDLE file, const char* bytes, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

}  // namespace

ResumableDownloader::ResumableDownloader(const ResumableDownloader& other)
    : downloaded_(other.downloaded_.load()),
      requestUrl_(other.requestUrl_),
      total_(other.total_.load()),
      running_(other.running_.load()),
      stopRequested_(other.stopRequested_.load()),
      name_(other.name_),
      extension_(other.extension_),
      target_(other.target_),
      startTime_(other.startTime_),
      connectTimeoutMs_(other.connectTimeoutMs_),
      sendTimeoutMs_(other.sendTimeoutMs_),
      receiveTimeoutMs_(other.receiveTimeoutMs_) {}

ResumableDownloader::~ResumableDownloader() {
  // A download blocked in a read sees the request after that read; it is not waited for
  // longer than one receive timeout.
  (void)stopAndWait(static_cast<unsigned>(receiveTimeoutMs_ + 1000));
}

void ResumableDownloader::setTimeouts(int connectMs, int sendMs, int receiveMs) {
  connectTimeoutMs_ = connectMs;
  sendTimeoutMs_ = sendMs;
  receiveTimeoutMs_ = receiveMs;
}

bool ResumableDownloader::prepare(const Text& url, Text* targetFile) {
  if (!download::hasHttpScheme(url)) return false;
  name_ = download::fileNameForLink(url);
  extension_ = download::extensionOf(url);
  requestUrl_ = download::requestUrlFor(url);
  if (name_.empty()) return false;
  const Text target = programFolder() + "\\" + name_;
  if (targetFile) *targetFile = target;
  return openTarget(target);
}

bool ResumableDownloader::prepare(const Text& url, const Text& targetFile) {
  if (!download::hasHttpScheme(url)) return false;
  name_ = download::fileNameForLink(url);
  extension_ = download::extensionOf(url);
  requestUrl_ = download::requestUrlFor(url);
  return openTarget(targetFile);
}

bool ResumableDownloader::openTarget(const Text& targetFile) {
  std::unique_lock lock(mutex_);
  // The download of an earlier prepare may still be ending (stopped, waiting for its read).
  if (!idle_.wait_for(lock, std::chrono::milliseconds(receiveTimeoutMs_ + 1000),
                      [this] { return !busy_; })) {
    return false;
  }
  closeTarget();
  const std::wstring path = toWide(targetFile);
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator > 0) {
    const std::wstring folder = path.substr(0, separator);
    if (!folderExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
  }
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  if (!file) return false;
  LARGE_INTEGER end{};
  LARGE_INTEGER size{};
  if (!SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END) ||
      !GetFileSizeEx(file.get(), &size)) {
    return false;
  }
  file_.reset(file.release());
  downloaded_ = size.QuadPart;
  // A mark belongs to the bytes it was written with: none without bytes.
  const download::ResumeMark mark =
      size.QuadPart > 0
          ? download::readResumeMark(textFromBytes(readFile(download::resumeMarkPath(targetFile))))
          : download::ResumeMark{};
  validator_ = mark.validator;
  markedTotal_ = mark.validator.empty() ? mark.total : std::nullopt;
  target_ = targetFile;
  targetMade_ = made;
  return true;
}

void ResumableDownloader::closeTarget() {
  if (!file_) return;
  LARGE_INTEGER size{};
  const bool empty = GetFileSizeEx(static_cast<HANDLE>(file_.get()), &size) && size.QuadPart == 0;
  file_.reset();
  if (targetMade_ && empty) DeleteFileW(toWide(target_).c_str());
  targetMade_ = false;
}

DownloadEnd ResumableDownloader::endOfFailedCall(unsigned long error,
                                                 unsigned long long waitedMs) const {
  switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return DownloadEnd::CannotConnect;
    case ERROR_INTERNET_TIMEOUT:
    case WSAETIMEDOUT:
      return DownloadEnd::TimedOut;
    default:
      break;
  }
  // Wine reports a request whose answer never came as aborted (12030), once the wait is over:
  // a call that failed only after waiting about as long as a bound allows timed out.
  const int bound = std::min({connectTimeoutMs_, sendTimeoutMs_, receiveTimeoutMs_});
  return waitedMs >= static_cast<unsigned long long>(bound) * 9 / 10 ? DownloadEnd::TimedOut
                                                                     : DownloadEnd::Dropped;
}

unsigned long ResumableDownloader::sendBoundMs() const {
  return static_cast<unsigned long>(connectTimeoutMs_ + sendTimeoutMs_ + receiveTimeoutMs_ +
                                    kCompletionMarginMs);
}

unsigned long ResumableDownloader::readBoundMs() const {
  return static_cast<unsigned long>(receiveTimeoutMs_ + kCompletionMarginMs);
}

bool ResumableDownloader::finish(DownloadEnd end, bool result) {
  lastEnd_ = end;
  if (result) running_ = false;
  std::lock_guard lock(mutex_);
  closeTarget();
  busy_ = false;
  idle_.notify_all();
  return result;
}

// The WinInet handles of one download: closed in reverse order on every way out, before their
// completion lets go.
struct ResumableDownloader::Exchange {
  // What a pending call writes into when it ends. When the wait for an end is given up, the
  // call may still write there later, so the memory is let go instead of freed (one block, and
  // only for a download that ends on it).
  struct Results {
    std::vector<char> block = std::vector<char>(download::kBlockSize);
    DWORD read = 0;
    DWORD available = 0;
  };
  void abandonResults() { (void)results.release(); }

  InternetCompletion completion;
  std::unique_ptr<Results> results = std::make_unique<Results>();
  UniqueInternet session;
  UniqueInternet connection;
  UniqueInternet request;
};

bool ResumableDownloader::download(const Callback& progressCallback, const Callback& stopCallback) {
  running_ = true;
  stopRequested_ = false;
  lastStatus_ = 0;
  lengthAnnounced_ = false;
  HANDLE file = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!file_) {
      lastEnd_ = DownloadEnd::NotPrepared;
      return false;
    }
    busy_ = true;
    file = static_cast<HANDLE>(file_.get());
  }

  Exchange exchange;
  std::int64_t offset = downloaded_;
  bool rewrite = false;
  std::optional<DownloadEnd> end = openSession(exchange);
  if (!end) end = sendFollowingRedirects(exchange, download::requestHeaders(offset, validator_));
  if (!end) end = judgeResponse(exchange, offset, rewrite);
  if (end == DownloadEnd::Refused && lastChanged_) {
    // The file is not the one the partial file came from: it is asked for whole, and written
    // anew once its body comes.
    offset = 0;
    downloaded_ = 0;
    markedTotal_.reset();
    end = sendFollowingRedirects(exchange, download::requestHeaders(0));
    if (!end) end = judgeResponse(exchange, 0, rewrite);
    rewrite = true;
  }
  if (end) return finish(*end, *end == DownloadEnd::Done);
  return receiveBody(exchange, file, rewrite, progressCallback, stopCallback);
}

std::optional<DownloadEnd> ResumableDownloader::openSession(Exchange& exchange) const {
  DWORD state = 0;
  wininet::InternetGetConnectedState(&state, 0);
  const DWORD access = (state & INTERNET_CONNECTION_PROXY)
                           ? INTERNET_OPEN_TYPE_PRECONFIG
                           : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
  const Text agent = "Agent" + std::to_string(GetTickCount());
  // Asynchronous, so that a read can take whatever has arrived, up to a whole block, without
  // waiting for more (a synchronous read waits until its block is full).
  exchange.session.reset(
      wininet::InternetOpenA(agent.c_str(), access, nullptr, nullptr, INTERNET_FLAG_ASYNC));
  if (!exchange.session || wininet::InternetSetStatusCallbackA(
                               exchange.session.get(), InternetCompletion::statusCallback) ==
                               INTERNET_INVALID_STATUS_CALLBACK) {
    return DownloadEnd::NoSession;
  }
  boundWaits(exchange.session.get(), connectTimeoutMs_, sendTimeoutMs_, receiveTimeoutMs_);
  return std::nullopt;
}

std::optional<DownloadEnd> ResumableDownloader::sendFollowingRedirects(Exchange& exchange,
                                                                       const Text& headers) {
  // A connection and a request of their own (rather than one call that opens the URL), so
  // that each handle gets its bounds before anything waits on the network. WinInet under wine
  // follows a redirect loop without end, so redirects are followed here.
  UrlParts parts;
  if (!crackUrl(requestUrl_, parts)) return DownloadEnd::CannotConnect;
  for (int hop = 0;; ++hop) {
    exchange.request.reset();
    exchange.connection.reset(wininet::InternetConnectA(
        exchange.session.get(), parts.host.c_str(), parts.port, nullptr, nullptr,
        INTERNET_SERVICE_HTTP, 0, exchange.completion.context()));
    if (!exchange.connection) return DownloadEnd::CannotConnect;
    boundWaits(exchange.connection.get(), connectTimeoutMs_, sendTimeoutMs_, receiveTimeoutMs_);
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                        (parts.secure ? INTERNET_FLAG_SECURE : 0);
    exchange.request.reset(wininet::HttpOpenRequestA(exchange.connection.get(), "GET",
                                                     parts.path.c_str(), nullptr, nullptr, nullptr,
                                                     flags, exchange.completion.context()));
    if (!exchange.request) return DownloadEnd::CannotConnect;
    boundWaits(exchange.request.get(), connectTimeoutMs_, sendTimeoutMs_, receiveTimeoutMs_);
    const ULONGLONG sent = GetTickCount64();
    const InternetCompletion::End end = exchange.completion.run(sendBoundMs(), [&] {
      return wininet::HttpSendRequestA(exchange.request.get(), headers.c_str(),
                                       static_cast<DWORD>(headers.size()), nullptr, 0);
    });
    if (!end.succeeded) return endOfFailedCall(end.error, GetTickCount64() - sent);
    lastStatus_ = queryStatus(exchange.request.get());
    if (!isRedirect(lastStatus_)) return std::nullopt;
    if (hop >= kDownloadMaxRedirects ||
        !followLocation(queryHeader(exchange.request.get(), HTTP_QUERY_LOCATION), parts)) {
      return DownloadEnd::Refused;
    }
  }
}

std::optional<DownloadEnd> ResumableDownloader::judgeResponse(Exchange& exchange,
                                                              std::int64_t offset, bool& rewrite) {
  HINTERNET request = exchange.request.get();
  // An answer without a single header line is made up by WinInet: for bytes that are not HTTP
  // at all (a "200 OK" whose body is all of them), and for a connection that closed or broke
  // before its head was whole (nothing to read then).
  if (!hasHeaderLines(queryHeader(request, HTTP_QUERY_RAW_HEADERS_CRLF))) {
    // A query that had to wait for bytes is asked again once they are buffered.
    for (int attempt = 0; attempt < 2; ++attempt) {
      DWORD& available = exchange.results->available;
      available = 0;
      const InternetCompletion::End end = exchange.completion.run(readBoundMs(), [&] {
        return wininet::InternetQueryDataAvailable(request, &available, 0,
                                                   exchange.completion.context());
      });
      if (!end.ended) {
        exchange.abandonResults();
        break;
      }
      if (end.succeeded && available > 0) return DownloadEnd::NotHttp;
      if (end.error == ERROR_INTERNET_TIMEOUT) break;
    }
    return DownloadEnd::Dropped;
  }
  const std::optional<std::int64_t> length =
      download::parseLength(queryHeader(request, HTTP_QUERY_CONTENT_LENGTH));
  const Text contentRange = queryHeader(request, HTTP_QUERY_CONTENT_RANGE);
  lastChanged_ = false;
  switch (download::decideResponse(lastStatus_, contentRange, offset,
                                   offset > 0 ? markedTotal_ : std::nullopt)) {
    case download::ResponseAction::FileChanged:
      lastChanged_ = true;
      return DownloadEnd::Refused;
    case download::ResponseAction::Refuse:
      return DownloadEnd::Refused;
    case download::ResponseAction::AlreadyComplete:
      total_ = offset;
      lengthAnnounced_ = true;
      DeleteFileW(toWide(download::resumeMarkPath(target_)).c_str());
      startTime_ = unixSeconds();
      return DownloadEnd::Done;
    case download::ResponseAction::Restart:
      // The file is emptied once the new body is in hand: an answer that brings nothing keeps
      // the bytes of the earlier download.
      rewrite = true;
      downloaded_ = 0;
      break;
    case download::ResponseAction::Append:
      break;
  }
  lengthAnnounced_ = length.has_value();
  total_ = length.value_or(0) + downloaded_;
  startTime_ = unixSeconds();
  if (downloaded_ == 0) keepMark(exchange, length);
  return std::nullopt;
}

void ResumableDownloader::keepMark(const Exchange& exchange,
                                   std::optional<std::int64_t> length) const {
  HINTERNET request = exchange.request.get();
  const download::ResumeMark mark{
      download::resumeValidator(queryHeader(request, HTTP_QUERY_ETAG),
                                queryHeader(request, HTTP_QUERY_LAST_MODIFIED)),
      length};
  // Without a mark a later resume has nothing to check: that is what an older partial file
  // does too, so a mark that cannot be written ends nothing.
  (void)writeFile(download::resumeMarkPath(target_), bytesOf(download::resumeMarkText(mark)));
}

bool ResumableDownloader::receiveBody(Exchange& exchange, void* fileHandle, bool rewrite,
                                      const Callback& progressCallback,
                                      const Callback& stopCallback) {
  HINTERNET request = exchange.request.get();
  HANDLE file = static_cast<HANDLE>(fileHandle);
  const auto emptyFile = [&] {
    LARGE_INTEGER start{};
    rewrite = false;
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  };
  ULONGLONG windowStart = GetTickCount64();
  std::int64_t windowBytes = 0;
  bool drained = true;
  for (;;) {
    if (stopRequested_) {
      finish(DownloadEnd::Stopped, false);
      if (stopCallback) stopCallback();
      return false;
    }
    // Nothing beyond the announced length reaches the file.
    DWORD want = static_cast<DWORD>(download::kBlockSize);
    if (lengthAnnounced_) {
      want = static_cast<DWORD>(std::min<std::int64_t>(want, total_ - downloaded_));
    }
    // A read fills its block from what has arrived, straight from the socket. Once a read came
    // short the socket is drained: the query first waits (one receive timeout at most) until
    // bytes arrive. After a whole block the read is made at once, as more has mostly come by
    // then; when a whole block has not, the platform may hold the read until it has or the body
    // ends (wine does), which is waited for one stall window at most. A pending call is waited
    // for in slices, so that a stop is seen meanwhile.
    Exchange::Results& results = *exchange.results;
    results.read = 0;
    if (want > 0) {
      const auto untilEnd = [&](InternetCompletion::End end, ULONGLONG since, ULONGLONG bound) {
        while (!end.ended && !stopRequested_ && GetTickCount64() - since < bound) {
          end = exchange.completion.waitAgain(kPendingSliceMs);
        }
        return end;
      };
      const auto askWhatArrived = [&] {
        return wininet::InternetQueryDataAvailable(request, &results.available, 0,
                                                   exchange.completion.context());
      };
      const auto readBlock = [&] {
        return wininet::InternetReadFile(request, results.block.data(), want, &results.read);
      };
      ULONGLONG since = GetTickCount64();
      InternetCompletion::End end{true};
      if (drained) {
        results.available = 0;
        end = untilEnd(exchange.completion.run(kPendingSliceMs, askWhatArrived), since,
                       readBoundMs());
      }
      if (end.ended && end.succeeded) {
        since = GetTickCount64();
        end =
            untilEnd(exchange.completion.run(kPendingSliceMs, readBlock), since, kDownloadStallMs);
      }
      if (!end.ended) {
        exchange.abandonResults();
        // A stop ends the download at the top of the loop; otherwise the wait ran out.
        if (stopRequested_) continue;
        return finish(DownloadEnd::TimedOut, false);
      }
      if (!end.succeeded) {
        return finish(endOfFailedCall(end.error, GetTickCount64() - since), false);
      }
      drained = results.read < want;
    }
    const DWORD read = results.read;
    const char* const block = results.block.data();
    if (read == 0) {
      // The body ended: complete only when every announced byte is in the file.
      const bool complete = !lengthAnnounced_ || downloaded_ == total_;
      if (complete && rewrite && !emptyFile()) return finish(DownloadEnd::WriteFailed, false);
      if (complete) DeleteFileW(toWide(download::resumeMarkPath(target_)).c_str());
      return finish(complete ? DownloadEnd::Done : DownloadEnd::Dropped, complete);
    }
    if (rewrite && !emptyFile()) return finish(DownloadEnd::WriteFailed, false);
    if (!writeAll(file, block, read)) return finish(DownloadEnd::WriteFailed, false);
    downloaded_ += read;
    if (progressCallback) progressCallback();
    // A server that keeps the body barely moving ends the download as a stalled one.
    windowBytes += read;
    const ULONGLONG now = GetTickCount64();
    if (now - windowStart >= static_cast<ULONGLONG>(kDownloadStallMs)) {
      if (windowBytes < kDownloadStallBytes) return finish(DownloadEnd::TimedOut, false);
      windowStart = now;
      windowBytes = 0;
    }
  }
}

std::int64_t ResumableDownloader::percent() const {
  return download::percentOf(downloaded_, total_);
}

std::int64_t ResumableDownloader::elapsedSeconds() const { return unixSeconds() - startTime_; }

void ResumableDownloader::stop() {
  stopRequested_ = true;
  std::lock_guard lock(mutex_);
  if (!busy_) closeTarget();
}

bool ResumableDownloader::stopAndWait(unsigned milliseconds) {
  stop();
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !busy_; });
}

Text ResumableDownloader::encodeUrlPath(const Text& path) const {
  return download::encodeUrlPath(path);
}

std::int64_t ResumableDownloader::unixSeconds() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return download::unixSecondsUtc8(
      {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

LocalDateTime ResumableDownloader::unixSecondsToTime(std::int64_t seconds) {
  return download::localTimeFromUnixSecondsUtc8(seconds);
}

}  // namespace varnock
