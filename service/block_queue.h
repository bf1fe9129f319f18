// A first-in first-out queue kept in fixed blocks. Growing adds one block and never moves what
// is queued, so no push waits while a large queue is copied (a doubling ring copies tens of
// megabytes in one push, with the tracker's lock held). One emptied block is kept for the next
// growth, so a queue that stays about the same length allocates nothing.
#pragma once

#include <cassert>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "service/large_array.h"

namespace varnock::service {

// kBlockSize: values per block. By default a block fills two large pages (to within one value):
// a new block then costs two page faults, where small pages would cost a thousand, each a pause
// for the push that meets it.
template <typename T, std::size_t kBlockSize = 2 * kLargePage / sizeof(T)>
class BlockQueue {
  static_assert(kBlockSize > 0);

 public:
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }

  // The oldest value; the queue must not be empty.
  [[nodiscard]] const T& front() const {
    assert(count_ > 0);
    return at(0);
  }
  // The value `behind` places after the front, or null.
  [[nodiscard]] const T* behindFront(std::size_t behind) const {
    return behind < count_ ? &at(behind) : nullptr;
  }

  void push(const T& value) {
    const std::size_t place = first_ + count_;
    if (place == blocks_.size() * kBlockSize) {
      if (spare_) {
        blocks_.push_back(std::move(*spare_));
        spare_.reset();
      } else {
        blocks_.emplace_back(kBlockSize, typename LargeArray<T>::Unfilled{});
      }
    }
    blocks_[place / kBlockSize][place % kBlockSize] = value;
    ++count_;
  }

  // Removes the oldest value; the queue must not be empty.
  void pop() {
    assert(count_ > 0);
    --count_;
    if (++first_ == kBlockSize) {
      first_ = 0;
      spare_.emplace(std::move(blocks_.front()));
      blocks_.pop_front();
    }
  }

 private:
  [[nodiscard]] const T& at(std::size_t index) const {
    const std::size_t place = first_ + index;
    return blocks_[place / kBlockSize][place % kBlockSize];
  }

  // The front block holds the oldest value, at first_.
  std::deque<LargeArray<T>> blocks_;
  std::optional<LargeArray<T>> spare_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace varnock::service
