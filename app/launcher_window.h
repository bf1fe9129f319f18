// The launcher: the first window of every run. It tests the connection (and ends the program
// without one), reads the service's home page, shows the version, the update notes, a scrolling
// notice and the online count, offers a newer version, and opens the toolbar on "进入".
#pragma once

#include "platform/ui/window.h"
#include "text/text.h"
#include "varnock/version.h"

namespace varnock {

class LauncherWindow : public ui::Window {
 public:
  LauncherWindow();

  // The program's own version, the project's (CMakeLists.txt).
  static constexpr float kCurrentVersion = VARNOCK_VERSION_NUMBER;

 private:
  void created();
  void startWorkers();
  void offerUpdate(float latestVersion);
  void enter();

  bool entering_ = false;
};

// Opens the update address in the browser when it is a web address (http:// or https://);
// anything else is not handed to the shell.
void openUpdateAddress(const Text& address);

}  // namespace varnock
