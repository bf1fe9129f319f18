// A fixed number of plain values in one block. A block of 2 MB or more is asked to be backed by
// 2 MB pages: the online count reads its arrays at random, and with 4 KB pages nearly every
// such read would also miss the address translation cache.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace varnock::service {

inline constexpr std::size_t kLargePage = 2 * 1024 * 1024;

template <typename T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Values left unset, for an array written before it is read: its pages are then first
  // touched one at a time by those writes, not all at once on making it.
  struct Unfilled {};

  LargeArray() = default;
  LargeArray(std::size_t count, const T& fill) : LargeArray(count, Unfilled{}) {
    std::uninitialized_fill_n(data_, count, fill);
  }
  LargeArray(std::size_t count, Unfilled) : count_(count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= kLargePage) {
      const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
      data_ = static_cast<T*>(std::aligned_alloc(kLargePage, rounded));
      // Before the first write, so that the pages are made large from the start. Advice only:
      // where the system declines, the pages stay small.
      if (data_ != nullptr) {
        ::madvise(data_, rounded, MADV_HUGEPAGE);
      }
    } else {
      data_ = static_cast<T*>(std::malloc(bytes == 0 ? 1 : bytes));
    }
    if (data_ == nullptr) {
      throw std::bad_alloc();
    }
  }
  ~LargeArray() { std::free(data_); }
  LargeArray(LargeArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  [[nodiscard]] std::size_t size() const { return count_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace varnock::service
