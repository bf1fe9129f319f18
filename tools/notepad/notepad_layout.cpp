#include "tools/notepad/notepad_layout.h"

namespace varnock {

NotepadLayout notepadLayout(int outerWidth, int outerHeight) {
  // Outer sizes include the border and title bar; the margins leave room for them.
  return {outerWidth - 18, outerHeight - 90, outerHeight - 80, outerWidth - 80, outerHeight - 80};
}

std::string notesFilePath(const std::string& desktopFolder, const std::string& dateTimeText) {
  return desktopFolder + dateTimeText + ".txt";
}

}  // namespace varnock
