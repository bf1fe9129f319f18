// A buffer kept aside between searches, whatever their thread, so that a page searched after
// another reuses the memory of the one before. The Windows heap gives every block of more than
// about half a megabyte fresh pages from the system and returns them when it is freed: a search
// that made its big buffers anew would fault in every page of them each time.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>

namespace varnock::regex {

// T: a buffer with clear() and capacity(). One is kept per type.
template <class T>
class Spare {
 public:
  // The kept buffer, empty, or a new one.
  static T take() {
    Spare& spare = instance();
    const std::lock_guard<std::mutex> hold(spare.lock_);
    T out = std::move(spare.kept_);
    spare.kept_ = T();
    return out;
  }

  // Keeps buffer for the next take when it holds more than the one kept, and at most limit.
  static void give(T&& buffer, size_t limit) {
    if (buffer.capacity() > limit) return;
    buffer.clear();
    Spare& spare = instance();
    const std::lock_guard<std::mutex> hold(spare.lock_);
    if (buffer.capacity() > spare.kept_.capacity()) spare.kept_ = std::move(buffer);
  }

 private:
  static Spare& instance() {
    static Spare* spare = new Spare();  // lives for the whole process
    return *spare;
  }

  std::mutex lock_;
  T kept_;
};

}  // namespace varnock::regex
