// Windows that a test opens, closed when the test ends however it ends (a failed assertion
// included), so that nothing stays open for the next test.
#pragma once

#include <windows.h>

#include "platform/base/unique_handle.h"
#include "platform/ui/framework.h"
#include "platform/ui/window.h"

namespace varnock::test {

// A framework window the test opened. A window that the test closed itself is left alone.
//   test::WindowGuard window(test::findWindow(L"AmountWindow"));
//   ASSERT_TRUE(window);
template <typename W = ui::Window>
class WindowGuard {
 public:
  explicit WindowGuard(W* window) : window_(window) {
    if (window) ref_ = window->ref();
  }
  ~WindowGuard() { close(); }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  // Closes the window now, if it is still open, and lets its closing run for 100 ms.
  void close() {
    if (!get()) return;
    window_->destroy();
    window_ = nullptr;
    const ULONGLONG until = GetTickCount64() + 100;
    while (GetTickCount64() < until) {
      ui::processPendingMessages();
      Sleep(5);
    }
  }
  [[nodiscard]] W* get() const { return ref_.get() ? window_ : nullptr; }
  W* operator->() const { return get(); }
  W& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  W* window_;
  ui::WindowRef ref_;
};

inline void destroyWindow(HWND window) { DestroyWindow(window); }
// A plain Win32 window the test made.
using UniqueWindow = UniqueHandle<HWND, destroyWindow>;

}  // namespace varnock::test
