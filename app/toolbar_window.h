// The main toolbar: four pages (tool menu, programs of \exe, atlases of \TJ, tips and thanks),
// docking at the top edge of the screen, and a tray icon it minimises into.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace varnock {

class ToolbarWindow : public ui::Window {
 public:
  ToolbarWindow();

  // Identifier of the toolbar's tray icon.
  static constexpr unsigned kTrayIconId = 100;

 private:
  void created();
  void showPage(int page);
  void listFolderOfPage(int page);
  void startSelectedFile(const char* listName, const char* subfolder);
  void showFromTray();
  void takeKeyboard();
  void exitProgram();
  void dockTick();
  void startOnlineCountRefresh();

  bool docking_ = false;
  // The window the user last worked in, which Escape gives the keyboard back to.
  ui::WindowHandle workedIn_ = nullptr;
  // The keyboard came in through the tray and the toolbar is still in the foreground. Being in
  // the foreground alone does not count: under wine a drag with the mouse leaves it there.
  bool holdsKeyboard_ = false;
  // Shared with the refresh worker, which may outlive a tick.
  std::shared_ptr<std::atomic<bool>> onlineCountBusy_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace varnock
