// Message boxes as wide as their titles. The system sizes a box by its text and buttons only, so
// a title longer than those is cut in the title bar ("新版… 1.2").
#pragma once

#include <windows.h>

namespace varnock::ui {

// While it lives, the next message box the calling thread shows is widened, when its title needs
// it, to hold the whole title beside the title bar's buttons; the box keeps its centre and its
// buttons stay centred.
class MessageBoxTitleFit {
 public:
  MessageBoxTitleFit();
  ~MessageBoxTitleFit();
  MessageBoxTitleFit(const MessageBoxTitleFit&) = delete;
  MessageBoxTitleFit& operator=(const MessageBoxTitleFit&) = delete;

 private:
  HHOOK previous_;
};

}  // namespace varnock::ui
