// One owner for a platform handle: move-only, closes on every path out of scope.
//   inline void closeInternet(HINTERNET h) { InternetCloseHandle(h); }
//   using UniqueInternet = UniqueHandle<HINTERNET, closeInternet>;
// The "no handle" value is a template argument so that handles whose "none" is not null
// (CreateFile's INVALID_HANDLE_VALUE, -1) fit the same template.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace varnock {

template <typename Handle, void (*Close)(Handle), std::intptr_t Invalid = 0>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  [[nodiscard]] Handle get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != none(); }
  explicit operator bool() const { return valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Handle release() { return std::exchange(handle_, none()); }

  // Closes the owned handle (if any) and takes the new one.
  void reset(Handle handle = none()) {
    Handle old = std::exchange(handle_, handle);
    if (old != none()) Close(old);
  }

  [[nodiscard]] static Handle none() {
    if constexpr (std::is_pointer_v<Handle>) {
      return reinterpret_cast<Handle>(Invalid);
    } else {
      return static_cast<Handle>(Invalid);
    }
  }

 private:
  Handle handle_ = none();
};

}  // namespace varnock
