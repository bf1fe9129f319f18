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
    return *front_;
  }
  // The value `behind` places after the front, or null.
  [[nodiscard]] const T* behindFront(std::size_t behind) const {
    if (behind >= count_) {
      return nullptr;
    }
    if (behind < static_cast<std::size_t>(frontEnd_ - front_)) {
      return front_ + behind;
    }
    const std::size_t place = static_cast<std::size_t>(front_ - blocks_.front().begin()) + behind;
    return &blocks_[place / kBlockSize][place % kBlockSize];
  }

  void push(const T& value) {
    if (back_ == backEnd_) {
      if (spare_) {
        blocks_.push_back(std::move(*spare_));
        spare_.reset();
      } else {
        blocks_.emplace_back(kBlockSize, typename LargeArray<T>::Unfilled{});
      }
      back_ = blocks_.back().begin();
      backEnd_ = blocks_.back().end();
      if (blocks_.size() == 1) {
        front_ = back_;
        frontEnd_ = backEnd_;
      }
    }
    *back_++ = value;
    ++count_;
  }

  // Removes the oldest value; the queue must not be empty.
  void pop() {
    assert(count_ > 0);
    --count_;
    if (++front_ == frontEnd_) {
      spare_.emplace(std::move(blocks_.front()));
      blocks_.pop_front();
      if (blocks_.empty()) {
        front_ = frontEnd_ = back_ = backEnd_ = nullptr;
      } else {
        front_ = blocks_.front().begin();
        frontEnd_ = blocks_.front().end();
      }
    }
  }

 private:
  // The front block holds the oldest value, at front_; the back block takes the next push, at
  // back_. Pushes and pops touch only these; the deque changes once a block.
  std::deque<LargeArray<T>> blocks_;
  std::optional<LargeArray<T>> spare_;
  T* front_ = nullptr;
  T* frontEnd_ = nullptr;
  T* back_ = nullptr;
  T* backEnd_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace varnock::service
