/*
 * Callers of line only append to one string under the mutex, while a thread of the writer's own
 * swaps that string out and writes it with the mutex free, so a slow stream does not hold callers
 * up. The destructor sets ending_ and joins the thread after its last batch.
 */
#include "service/log_writer.h"

#include <chrono>
#include <ctime>

namespace varnock::service {

namespace {
constexpr std::size_t kWriteAtOnce = 64 * 1024;
}

// The thread starts in here and uses the other members at once; writer_ is declared last so that
// they exist by then.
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
    const std::time_t now = std::time(nullptr);
    if (now != timeMadeFor_) {
      std::tm local{};
      localtime_r(&now, &local);
      char made[32];
      timeText_.assign(made, std::strftime(made, sizeof made, "%Y-%m-%d %H:%M:%S ", &local));
      timeMadeFor_ = now;
    }
    pending_ += timeText_;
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
    // Read under the same lock as the swap: if it is true, batch already holds every line added
    // before ending_ was set, and the loop may end after writing it.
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
