#include "platform/ui/open_once.h"

#include "platform/ui/framework.h"

namespace varnock::ui {

SingleWindow::~SingleWindow() {
  if (live_) live_->onGone_ = nullptr;
}

Window* SingleWindow::open(const Factory& make) {
  if (live_) {
    live_->restoreOrActivate();
    return live_;
  }
  std::unique_ptr<Window> window = make ? make() : nullptr;
  if (!window) return nullptr;
  // Marked live before it is made: its created handler may open windows in turn.
  live_ = window.get();
  live_->onGone_ = [this] { live_ = nullptr; };
  Window* opened = openWindow(std::move(window));
  if (!opened) live_ = nullptr;
  return opened;
}

}  // namespace varnock::ui
