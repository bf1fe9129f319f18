// How many answers of each status one thread gave. One thread counts, any thread reads: the
// count is kept without a locked instruction, which matters at tens of thousands of answers a
// second.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace varnock::service {

class StatusCounts {
 public:
  static constexpr int kLowest = 100;
  static constexpr int kHighest = 599;

  // Only by the thread that owns these counts.
  void add(int status) {
    if (status >= kLowest && status <= kHighest) {
      std::atomic<std::uint64_t>& count = counts_[static_cast<std::size_t>(status - kLowest)];
      count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
  }
  [[nodiscard]] std::uint64_t count(int status) const {
    return counts_[static_cast<std::size_t>(status - kLowest)].load(std::memory_order_relaxed);
  }

 private:
  std::array<std::atomic<std::uint64_t>, kHighest - kLowest + 1> counts_{};
};

}  // namespace varnock::service
