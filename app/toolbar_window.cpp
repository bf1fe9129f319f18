#include "app/toolbar_window.h"

#include "app/dock_and_auto_hide.h"
#include "app/globals.h"
#include "app/toolbar_menu.h"
#include "app/window_table.h"
#include "forms/toolbar_form.h"
#include "platform/inet/page_fetcher.h"
#include "platform/skin/skin_loading.h"
#include "platform/ui/desktop.h"
#include "platform/ui/framework.h"
#include "platform/ui/properties.h"
#include "text/files.h"

namespace varnock {

namespace {

enum Page { kMenuPage = 0, kProgramsPage = 1, kAtlasPage = 2, kTipsPage = 3 };

const char* const kProgramsFolder = "\\exe";
const char* const kAtlasFolder = "\\TJ";

}  // namespace

ToolbarWindow::ToolbarWindow() : Window(forms::toolbarForm()) {
  onCreated = [this] { created(); };
  onDestroy = [this] {
    removeTrayIcon();
    ui::endProgram();
  };
  onSized = [this] {
    if (state() == ui::WindowState::Minimised) setVisible(false);
  };
  onTrayAction = [this](int action) {
    if (action == 2) showFromTray();
    if (action == 3) control("托盘菜单").popUp();
  };
  control("托盘菜单").onItemChosen = [this](int, int item) {
    if (item == 0) showFromTray();
    if (item == 1) exitProgram();
  };
  control("透明标签3").onMouseDown = [this] { setState(ui::WindowState::Minimised); };
  control("自动隐藏").onTick = [this] { dockTick(); };
  control("时钟1").onTick = [this] { startOnlineCountRefresh(); };

  control("按钮2").onClicked = [this] { showPage(kMenuPage); };
  control("按钮3").onClicked = [this] { showPage(kProgramsPage); };
  control("按钮4").onClicked = [this] { showPage(kAtlasPage); };
  control("按钮5").onClicked = [this] { showPage(kTipsPage); };
  control("选择夹1").onPageChanged = [this](int page) { listFolderOfPage(page); };

  control("文件框1").onDoubleClick = [this] { startSelectedFile("文件框1", kProgramsFolder); };
  control("文件框2").onDoubleClick = [this] { startSelectedFile("文件框2", kAtlasFolder); };
  control("按钮1").onClicked = [] { openThanksWindow(); };
  control("卷帘式菜单1").onItemChosen = [](int group, int item) {
    chooseToolbarMenuItem(group, item);
  };
}

void ToolbarWindow::created() {
  applySkin(8, handle(), 0);
  addTrayIcon("Varnock", kTrayIconId);

  // Placement: 300 pixels from the right edge, 1 below the top (not docked yet).
  ui::WindowHandle self = handle();
  ui::startThread([self] { ui::moveWindow(self, ui::screenWidth() - 300, 1); });

  // Read once, on this thread: the thanks window shows it later.
  g_supportersText = fetchSupportersList();

  // The launcher, when it opened the toolbar, is still there: take over its online count.
  if (ui::Window* launcher = windowSlot(WindowName::Launcher).live()) {
    control("透明标签4").setText(launcher->control("透明标签4").text());
  }
}

void ToolbarWindow::startOnlineCountRefresh() {
  // A tick while the previous refresh still waits on the service starts none: refreshes would
  // otherwise pile up behind a slow service.
  if (onlineCountBusy_->exchange(true)) return;
  ui::startThread([label = control("透明标签4").handle(), busy = onlineCountBusy_] {
    refreshOnlineCount([label](const Text& text) { ui::setWindowText(label, text); });
    busy->store(false);
  });
}

void ToolbarWindow::showPage(int page) {
  control("选择夹1").setCurrentPage(page);
  listFolderOfPage(page);
}

void ToolbarWindow::listFolderOfPage(int page) {
  if (page == kProgramsPage) control("文件框1").setFolder(programFolder() + kProgramsFolder);
  if (page == kAtlasPage) control("文件框2").setFolder(programFolder() + kAtlasFolder);
}

void ToolbarWindow::startSelectedFile(const char* listName, const char* subfolder) {
  const Text folder = programFolder() + subfolder + "\\";
  const Text name = control(listName).selectedName();
  if (name.empty()) return;
  (void)ui::openWithDefaultVerb(folder + name);
}

void ToolbarWindow::showFromTray() {
  setVisible(true);
  setState(ui::WindowState::Normal);
}

void ToolbarWindow::exitProgram() {
  removeTrayIcon();
  ui::endProgram();
}

void ToolbarWindow::dockTick() {
  // Messages are handled first; a tick that arrives meanwhile must not dock a second time.
  if (docking_) return;
  docking_ = true;
  ui::processPendingMessages(false);
  docking_ = false;
  // A minimised (tray-hidden) toolbar has no place on the screen to dock.
  if (!exists() || state() == ui::WindowState::Minimised) return;
  const ui::ScreenPoint pointer = ui::cursorPosition();
  const DockPlace place =
      dockAndAutoHide({pointer.x, pointer.y}, {left(), top(), width(), height()},
                      {ui::screenWidth(), ui::screenHeight()});
  if (place.left != left() || place.top != top()) moveTo(place.left, place.top);
}

}  // namespace varnock
