#include "app/toolbar_window.h"

#include <iterator>

#include "app/dock_and_auto_hide.h"
#include "app/globals.h"
#include "app/program_skin.h"
#include "app/supporters_read.h"
#include "app/toolbar_menu.h"
#include "app/window_table.h"
#include "forms/toolbar_form.h"
#include "platform/inet/page_fetcher.h"
#include "platform/ui/desktop.h"
#include "platform/ui/framework.h"
#include "text/files.h"
#include "varnock/settings.h"
#include "web/atlas/atlas_pages.h"

namespace varnock {

namespace {

enum Page { kMenuPage = 0, kProgramsPage = 1, kAtlasPage = 2, kTipsPage = 3 };

const char* const kProgramsFolder = "\\exe";
const char* const kAtlasFolder = "\\TJ";

// What of each page the keyboard lands on when the toolbar takes it.
const char* const kFirstOfPage[] = {"卷帘式菜单1", "文件框1", "文件框2", "按钮1"};

}  // namespace

ToolbarWindow::ToolbarWindow() : Window(forms::toolbarForm()) {
  onMade = [this] { applySkin(kProgramSkin, handle(), WindowShadow::Without); };
  onCreated = [this] { created(); };
  onDestroy = [this] {
    removeTrayIcon();
    ui::endProgram();
  };
  onSized = [this] {
    if (state() == ui::WindowState::Minimised) setVisible(false);
  };
  // The toolbar is never closed from the keyboard (that would end the program): Escape gives
  // the keyboard back to the window the user came from.
  onEscape = [this] {
    holdsKeyboard_ = false;
    ui::activateWorkWindow(workedIn_);
  };
  onTrayAction = [this](ui::TrayAction action) {
    if (action == ui::TrayAction::DoubleClick) showFromTray();
    if (action == ui::TrayAction::Menu) control("托盘菜单").popUp();
  };
  control("托盘菜单").onItemChosen = [this](int, int item) {
    if (item == 0) showFromTray();
    if (item == 1) exitProgram();
  };
  control("透明标签3").onMouseDown = [this] {
    // A toolbar that holds the keyboard gives it back first, as a minimised window does.
    if (inForeground()) ui::activateWorkWindow(workedIn_);
    holdsKeyboard_ = false;
    setState(ui::WindowState::Minimised);
  };
  control("自动隐藏").onTick = [this] { dockTick(); };
  control("时钟1").onTick = [this] { startOnlineCountRefresh(); };

  control("按钮2").onClicked = [this] { showPage(kMenuPage); };
  control("按钮3").onClicked = [this] { showPage(kProgramsPage); };
  control("按钮4").onClicked = [this] { showPage(kAtlasPage); };
  control("按钮5").onClicked = [this] { showPage(kTipsPage); };
  control("选择夹1").onPageChanged = [this](int page) { listFolderOfPage(page); };

  control("文件框1").onDoubleClick = [this] { startSelectedFile("文件框1", kProgramsFolder); };
  control("文件框2").onDoubleClick = [this] { startSelectedFile("文件框2", kAtlasFolder); };
  // The thanks window shows the supporters list: it opens once the list has been read.
  control("按钮1").onClicked = [] { whenSupportersListRead([] { (void)openThanksWindow(); }); };
  control("卷帘式菜单1").onItemChosen = [](int group, int item) {
    chooseToolbarMenuItem(group, item);
  };
}

void ToolbarWindow::created() {
  addTrayIcon("Varnock", kTrayIconId);

  // Placement: 300 pixels from the right edge, 1 below the top (not docked yet), by a worker
  // that hands the move to this window's thread.
  ui::startThread([self = ref()] {
    ui::runOnWindow<ToolbarWindow>(
        self, [](ToolbarWindow& toolbar) { toolbar.moveTo(ui::screenWidth() - 300, 1); });
  });

  // Read once per run, off this thread: the thanks window waits for it.
  startReadingSupportersList();

  // The launcher, when it opened the toolbar, is still there: take over its online count.
  if (ui::Window* launcher = windowSlot(WindowName::Launcher).live()) {
    control("透明标签4").setText(launcher->control("透明标签4").text());
  }
}

void ToolbarWindow::startOnlineCountRefresh() {
  // A tick while the previous refresh still waits on the service starts none: refreshes would
  // otherwise pile up behind a slow service.
  if (onlineCountBusy_->exchange(true)) return;
  ui::startThread([self = ref(), busy = onlineCountBusy_] {
    refreshOnlineCount(settings::kServiceBaseUrl, [&self](const Text& text) {
      ui::runOnWindow<ToolbarWindow>(
          self, [text](ToolbarWindow& toolbar) { toolbar.control("透明标签4").setText(text); });
    });
    busy->store(false);
  });
}

void ToolbarWindow::showPage(int page) {
  control("选择夹1").setCurrentPage(page);
  listFolderOfPage(page);
}

void ToolbarWindow::listFolderOfPage(int page) {
  if (page == kProgramsPage) control("文件框1").setFolder(programFolder() + kProgramsFolder);
  // An atlas still being downloaded is no atlas yet.
  if (page == kAtlasPage) {
    control("文件框2").setFolder(programFolder() + kAtlasFolder, atlas::kPartialSuffix);
  }
}

void ToolbarWindow::startSelectedFile(const char* listName, const char* subfolder) {
  const Text folder = programFolder() + subfolder + "\\";
  const Text name = control(listName).selectedName();
  if (name.empty()) return;
  (void)ui::openWithDefaultVerb(folder + name);
}

// Shown from the tray, by mouse or keyboard, the toolbar takes the keyboard: a click on it
// never does, so this is the keyboard's way in.
void ToolbarWindow::showFromTray() {
  setVisible(true);
  setState(ui::WindowState::Normal);
  takeKeyboard();
}

void ToolbarWindow::takeKeyboard() {
  // A docked toolbar comes into view before it is activated, as the pointer would bring it.
  const ui::ScreenPoint pointer = ui::cursorPosition();
  const DockPlace place =
      dockAndAutoHide({pointer.x, pointer.y}, {left(), top(), width(), height()},
                      {ui::screenWidth(), ui::screenHeight()}, true);
  if (place.left != left() || place.top != top()) moveTo(place.left, place.top);
  activate();
  holdsKeyboard_ = true;
  const int page = control("选择夹1").currentPage();
  if (page >= 0 && page < static_cast<int>(std::size(kFirstOfPage))) {
    control(kFirstOfPage[page]).focus();
  }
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
  if (!exists()) return;
  // Also while it waits in the tray, for the keyboard that comes back through it.
  if (ui::WindowHandle front = ui::workWindowInFront(); front && front != handle()) {
    workedIn_ = front;
  }
  if (!inForeground()) holdsKeyboard_ = false;
  // A minimised (tray-hidden) toolbar has no place on the screen to dock.
  if (state() == ui::WindowState::Minimised) return;
  const ui::ScreenPoint pointer = ui::cursorPosition();
  const DockPlace place =
      dockAndAutoHide({pointer.x, pointer.y}, {left(), top(), width(), height()},
                      {ui::screenWidth(), ui::screenHeight()}, holdsKeyboard_);
  if (place.left != left() || place.top != top()) moveTo(place.left, place.top);
}

}  // namespace varnock
