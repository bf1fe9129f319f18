// A window that exists at most once at a time. open() makes it the first time; while it lives,
// open() restores it when minimised, else activates it, and makes no second one.
//
//   static ui::SingleWindow pending;
//   pending.open([] { return std::make_unique<PendingWindow>(); });
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/window.h"

namespace varnock::ui {

class SingleWindow {
 public:
  using Factory = std::function<std::unique_ptr<Window>()>;
  SingleWindow() = default;
  ~SingleWindow();
  SingleWindow(const SingleWindow&) = delete;
  SingleWindow& operator=(const SingleWindow&) = delete;

  // The live window (made now or found), null when it could not be made.
  Window* open(const Factory& make);
  // The live window, null when it is not open.
  [[nodiscard]] Window* live() const { return live_; }

 private:
  Window* live_ = nullptr;
};

}  // namespace varnock::ui
