// A fixed number of plain values in one block. A block of 2 MB or more is mapped from the system
// in whole 2 MB pages, aligned to them, and asked to be backed by such pages: the online count
// reads its arrays at random, and with 4 KB pages nearly every such read would also miss the
// address translation cache. Mapped memory reads as zeros and each page is made when first
// touched, so making a large array costs next to nothing until it is used.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace varnock::service {

inline constexpr std::size_t kLargePage = 2 * 1024 * 1024;

template <typename T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Values left unset, for an array written before it is read.
  struct Unfilled {};
  // Every byte zero, for a type whose zero bytes are a value.
  struct Zeroed {};

  LargeArray() = default;
  LargeArray(std::size_t count, Unfilled) : data_(allocate(count, false)), count_(count) {}
  LargeArray(std::size_t count, Zeroed) : data_(allocate(count, true)), count_(count) {}
  ~LargeArray() { release(); }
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
  // The mapped size of a large array; 0 for one that comes from the heap.
  static std::size_t mappedBytes(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    return bytes < kLargePage ? 0 : (bytes + kLargePage - 1) / kLargePage * kLargePage;
  }

  static T* allocate(std::size_t count, bool zeroed) {
    if (count > SIZE_MAX / sizeof(T)) {
      throw std::bad_alloc();
    }
    const std::size_t mapped = mappedBytes(count);
    if (mapped == 0) {
      const std::size_t bytes = count == 0 ? 1 : count * sizeof(T);
      void* memory = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
      if (memory == nullptr) {
        throw std::bad_alloc();
      }
      return static_cast<T*>(memory);
    }
    // One large page more than needed, so that the block can start on a large page's boundary;
    // the ends beyond the block go back to the system.
    void* raw = ::mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
      throw std::bad_alloc();
    }
    const auto rawStart = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (rawStart + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    const std::size_t head = start - rawStart;
    if (head != 0) {
      ::munmap(raw, head);
    }
    ::munmap(reinterpret_cast<void*>(start + mapped), kLargePage - head);
    // Advice only: where the system declines, the pages stay small.
    ::madvise(reinterpret_cast<void*>(start), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(start);
  }

  void release() {
    if (data_ == nullptr) {
      return;
    }
    if (const std::size_t mapped = mappedBytes(count_)) {
      ::munmap(data_, mapped);
    } else {
      std::free(data_);
    }
  }

  T* data_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace varnock::service
