#pragma once
#include "platform/ui/window.h"

namespace varnock {

// Builds an expression from values picked with F1 out of any other program.
class PickBoxWindow : public ui::Window {
 public:
  PickBoxWindow();

  // The id F1 is registered under for this window; 0 when the registration failed.
  [[nodiscard]] int hotKeyId() const { return hotKeyId_; }

 private:
  void pick();
  int hotKeyId_ = 0;
};

}  // namespace varnock
