// Downloads one URL into one local file over WinInet, appending to what the file already holds
// and asking the server only for the missing tail, so an interrupted download continues where
// it stopped. Progress is reported after every block; stop() may come from another thread.
//
//   ResumableDownloader downloader;
//   if (downloader.prepare(url, target) && downloader.download(onBlock, onStopped)) ...
//
// A response is checked before any of its body reaches the file: a server that ignores the
// Range header rewrites the file from its start (once the first bytes of its body are in hand),
// an error page or an answer that is not HTTP is never written, nothing beyond the announced
// length is written, and download() is true only when every announced byte arrived. Redirects are
// followed here, at most kDownloadMaxRedirects of them and only to http and https addresses.
//
// A download never waits without end: one whose body brings fewer than kDownloadStallBytes
// within kDownloadStallMs, or one whose read of a block waits longer than kDownloadStallMs (the
// platform may hold a read until its whole block is in), ends as TimedOut (its bytes stay for
// the resume), so download() returns within kDownloadStallBoundMs of the body's last progress
// (with the default timeouts). While the body comes, a stop is seen within a quarter second.
//
// A download that ends without a byte in a file that its prepare() made leaves no file behind.
//
// A resume never joins two files: the first answer's validator (strong ETag, else
// Last-Modified) and length are kept in resumeMarkPath(target); a resume sends the validator as
// If-Range, so a changed file comes whole (200) and rewrites the partial one; without a
// validator a whole length other than the first answer's starts the file again from 0. A
// partial file without a mark (left by an older version) resumes as before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/base/unique_handle.h"
#include "text/date_time.h"
#include "text/text.h"

namespace varnock {

inline constexpr int kDownloadMaxRedirects = 10;
inline constexpr int kDownloadStallMs = 30000;
inline constexpr std::int64_t kDownloadStallBytes = 1024;
// Connecting, sending and the wait for the head of each exchange, one stall window, one last
// wait for data, and time for the platform's own work.
inline constexpr int kDownloadConnectTimeoutMs = 15000;
inline constexpr int kDownloadSendTimeoutMs = 30000;
inline constexpr int kDownloadReceiveTimeoutMs = 30000;
inline constexpr int kDownloadStallBoundMs = kDownloadConnectTimeoutMs + kDownloadSendTimeoutMs +
                                             kDownloadReceiveTimeoutMs + kDownloadStallMs +
                                             kDownloadReceiveTimeoutMs + 5000;

// How the last download() ended.
enum class DownloadEnd {
  None,           // no download yet
  Done,           // the whole file is on disk
  NotPrepared,    // no open target
  NoSession,      // the internet session could not be opened
  CannotConnect,  // the server could not be reached: refused, unknown name, no route
  TimedOut,       // no answer in time, or a body that stalled
  Dropped,        // the connection closed or broke before every announced byte arrived
  Refused,        // an HTTP answer that cannot continue the file (its status)
  NotHttp,        // an answer that is not HTTP at all
  WriteFailed,    // the file could not be written
  Stopped,        // stop() ended it
};

class ResumableDownloader {
 public:
  using Callback = std::function<void()>;

  ResumableDownloader() = default;
  // The same fields; the copy has no open file.
  ResumableDownloader(const ResumableDownloader& other);
  ResumableDownloader& operator=(const ResumableDownloader&) = delete;
  // Stops a running download and waits (bounded) until it has let go of the file.
  virtual ~ResumableDownloader();

  // Sets the object up for one URL and opens the target for appending. Without a target the
  // file goes to the program's folder under the URL's file name, and *targetFile (when given)
  // receives that path. False for a scheme other than http:// or https://, a URL without a
  // usable file name when no target is given, or a target that cannot be opened (a missing
  // folder of the target is made first).
  bool prepare(const Text& url, Text* targetFile = nullptr);
  bool prepare(const Text& url, const Text& targetFile);

  // Runs the ranged download to its end on the calling thread. progressCallback follows every
  // block written; stopCallback runs once when a stop request ends the download. The file is
  // closed on every way out; its bytes stay for the next resume.
  bool download(const Callback& progressCallback, const Callback& stopCallback);

  [[nodiscard]] std::int64_t downloadedBytes() const { return downloaded_; }
  [[nodiscard]] std::int64_t totalBytes() const { return total_; }
  [[nodiscard]] Text fileName() const { return name_; }
  [[nodiscard]] Text fileExtension() const { return extension_; }
  [[nodiscard]] Text targetPath() const { return target_; }
  [[nodiscard]] Text requestUrl() const { return requestUrl_; }
  [[nodiscard]] bool isRunning() const { return running_; }
  // True when the last response announced its length (so percent() means something).
  [[nodiscard]] bool lengthAnnounced() const { return lengthAnnounced_; }
  [[nodiscard]] DownloadEnd lastEnd() const { return lastEnd_; }
  [[nodiscard]] int lastStatus() const { return lastStatus_; }  // HTTP status, 0 when none

  [[nodiscard]] std::int64_t percent() const;
  [[nodiscard]] std::int64_t elapsedSeconds() const;

  // Asks a running download to end before its next read; closes the file of an idle object.
  void stop();
  // stop(), then waits at most this long for a running download to let go; true when none runs.
  bool stopAndWait(unsigned milliseconds);

  [[nodiscard]] Text encodeUrlPath(const Text& path) const;
  [[nodiscard]] static std::int64_t unixSeconds();
  [[nodiscard]] static LocalDateTime unixSecondsToTime(std::int64_t seconds);

  // Bounds in milliseconds on connecting, sending and each wait for data.
  void setTimeouts(int connectMs, int sendMs, int receiveMs);

 private:
  struct Exchange;

  bool openTarget(const Text& targetFile);
  bool finish(DownloadEnd end, bool result);
  // Closes the open file, and removes it when prepare() made it and it still holds no byte.
  // Called with mutex_ held.
  void closeTarget();
  // How a failed WinInet call ends the download, from its error and how long it waited.
  [[nodiscard]] DownloadEnd endOfFailedCall(unsigned long error, unsigned long long waitedMs) const;
  // The steps of download(). The first three give the way the download ends early, if it does.
  std::optional<DownloadEnd> openSession(Exchange& exchange) const;
  std::optional<DownloadEnd> sendFollowingRedirects(Exchange& exchange, const Text& headers);
  // Decides what the response does to the file: kept and appended to, or rewritten from its
  // start (`rewrite`); sets the announced length.
  std::optional<DownloadEnd> judgeResponse(Exchange& exchange, std::int64_t offset, bool& rewrite);
  bool receiveBody(Exchange& exchange, void* file, bool rewrite, const Callback& progressCallback,
                   const Callback& stopCallback);
  // The longest wait for a pending call: a send (connecting, sending, the head) or a read, each
  // the platform's own bounds and a margin for its work.
  [[nodiscard]] unsigned long sendBoundMs() const;
  [[nodiscard]] unsigned long readBoundMs() const;

  // The mark of the first answer, beside the partial file: read when the target opens, written
  // when an answer starts the file from 0, removed once the file is complete.
  void keepMark(const Exchange& exchange, std::optional<std::int64_t> length) const;

  static void closeFile(void* file);
  UniqueHandle<void*, closeFile> file_;  // the open target (a HANDLE); none when not prepared
  std::atomic<std::int64_t> downloaded_{0};
  Text requestUrl_;
  std::atomic<std::int64_t> total_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  Text name_;
  Text extension_;
  Text target_;
  Text validator_;                           // from the mark: sent as If-Range on a resume
  std::optional<std::int64_t> markedTotal_;  // from a mark without validator: the length to see
  bool targetMade_ = false;                  // the open file was made by the last prepare()
  std::int64_t startTime_ = 0;

  bool lengthAnnounced_ = false;
  bool lastChanged_ = false;  // the last answer continued another file than the partial one
  DownloadEnd lastEnd_ = DownloadEnd::None;
  int lastStatus_ = 0;
  int connectTimeoutMs_ = kDownloadConnectTimeoutMs;
  int sendTimeoutMs_ = kDownloadSendTimeoutMs;
  int receiveTimeoutMs_ = kDownloadReceiveTimeoutMs;

  // Guards file_ and busy_: stop() from another thread closes the file only while no download
  // uses it; a running download closes it itself when it sees the request.
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  bool busy_ = false;
};

}  // namespace varnock
