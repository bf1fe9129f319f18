#pragma once
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace varnock {

// Copies the drawing viewer's mark files between its data folder and the desktop.
class MarkTransferWindow : public ui::Window {
 public:
  MarkTransferWindow();

 private:
  void exportMark();
  void importMarks(const std::vector<std::string>& paths);
  void log(const std::string& text) { control("编辑框3").appendText(text); }

  std::string dataFolder_;
};

}  // namespace varnock
