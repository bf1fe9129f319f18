// Helpers for tests that host the tool windows in the test process and drive them as a user
// would: clicks, typed text, dropped files, and the modal dialogs they open.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/window.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock::test {

// Starts the window framework once for the whole test program.
void startFramework();

// Handles this thread's messages until done() holds or the time runs out; gives done().
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);
void pumpFor(int milliseconds);

// The framework's window of that key ("PickBoxWindow"), or null.
ui::Window* findWindow(const wchar_t* key);

// A click of a button, check box or radio button, delivered as the control's own notification.
void click(ui::Control& control);
// Types the text into an edit box character by character (GBK in).
void type(ui::Control& control, const std::string& gbk);
// A double-click on the selected entry of a list box.
void doubleClick(ui::Control& control);
// Files dropped from the shell onto the window.
void dropFiles(ui::Window& window, const std::vector<std::string>& gbkPaths);

// What a driver does with one dialog of this process.
struct DialogStep {
  enum class Kind { FileDialog, MessageBox };
  DialogStep(Kind stepKind, std::string name = {}, int pressed = IDOK)
      : kind(stepKind), fileName(std::move(name)), button(pressed) {}
  Kind kind;
  std::string fileName;  // FileDialog: typed into the name box; empty: the dialog is cancelled
  int button = IDOK;     // MessageBox: the button pressed
  std::string seenText;  // MessageBox: filled with the box's text (GBK)
};

// Answers the dialogs the main thread opens, one step each, from a thread of its own. A step
// not met in time ends the test program, so that a dialog never hangs the test.
class DialogDriver {
 public:
  explicit DialogDriver(std::vector<DialogStep> steps, int timeoutMs = 20000);
  ~DialogDriver();
  // Waits for the driver to finish its steps; true when every step was done.
  bool finish();
  [[nodiscard]] const std::vector<DialogStep>& steps() const { return steps_; }

 private:
  void run();
  std::vector<DialogStep> steps_;
  int timeoutMs_;
  bool done_ = false;
  std::thread thread_;
};

// Files and folders by GBK path.
bool makeFolder(const std::string& path);
bool removeFolder(const std::string& path);
bool removeFile(const std::string& path);
bool writeBytes(const std::string& path, const std::string& bytes);
std::vector<std::string> fileNames(const std::string& folder);  // files only, no folders

}  // namespace varnock::test
