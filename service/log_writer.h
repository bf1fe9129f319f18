// Log lines to a stdio stream, each after the local time to the second, gathered and written
// at most every 100 ms: a busy service makes one write for many requests instead of one for
// each. Everything is written by the time the writer is destroyed.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace varnock::service {

class LogWriter {
 public:
  explicit LogWriter(std::FILE* out);
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Any thread.
  void line(const std::string& text);

 private:
  void writeLoop();

  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  // The time text of the second pending_ was last added to, made once a second.
  std::time_t timeMadeFor_ = -1;
  std::string timeText_;
  bool ending_ = false;
  std::thread writer_;
};

}  // namespace varnock::service
