#include "service/log_writer.h"

#include <chrono>

namespace varnock::service {

namespace {
constexpr std::size_t kWriteAtOnce = 64 * 1024;
}

LogWriter::LogWriter(std::FILE* out) : out_(out), writer_([this] { writeLoop(); }) {}

LogWriter::~LogWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_one();
  writer_.join();
}

void LogWriter::line(const std::string& text) {
  bool full = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += text;
    pending_ += '\n';
    full = pending_.size() >= kWriteAtOnce;
  }
  if (full) {
    changed_.notify_one();
  }
}

void LogWriter::writeLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait_for(lock, std::chrono::milliseconds(100),
                      [this] { return ending_ || pending_.size() >= kWriteAtOnce; });
    std::string batch;
    batch.swap(pending_);
    const bool ending = ending_;
    lock.unlock();
    if (!batch.empty()) {
      std::fwrite(batch.data(), 1, batch.size(), out_);
      std::fflush(out_);
    }
    if (ending) {
      return;
    }
    lock.lock();
  }
}

}  // namespace varnock::service
