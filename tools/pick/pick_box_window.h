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
  void startPick();
  void finishPick();
  int hotKeyId_ = 0;
  bool picking_ = false;  // Ctrl+C sent, waiting for the other program's copy
  int queuedPicks_ = 0;   // F1 presses during that wait, picked one after the other
};

}  // namespace varnock
