#pragma once
#include <string>

namespace varnock {

// Places of the notepad's controls for a window of outer size width x height.
struct NotepadLayout {
  int editWidth;
  int editHeight;
  int checkTop;
  int buttonLeft;
  int buttonTop;
};

NotepadLayout notepadLayout(int outerWidth, int outerHeight);

// The file the notes are written to: the desktop folder (ending in a backslash, or empty
// when unknown) followed by the date-time text and ".txt".
std::string notesFilePath(const std::string& desktopFolder, const std::string& dateTimeText);

}  // namespace varnock
