// Log lines to a stdio stream, gathered and written at most every 100 ms: a busy service makes
// one write for many requests instead of one for each. Everything is written by the time the
// writer is destroyed.
#pragma once

#include <condition_variable>
#include <cstdio>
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
  bool ending_ = false;
  std::thread writer_;
};

}  // namespace varnock::service
