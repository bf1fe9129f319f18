#pragma once
#include "platform/ui/window.h"

namespace varnock {

// A resizable scratch pad that stays on top and writes its notes to the desktop.
class NotepadWindow : public ui::Window {
 public:
  NotepadWindow();

 private:
  void layOut();
  void writeOut();
};

}  // namespace varnock
