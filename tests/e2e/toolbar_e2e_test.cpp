// The toolbar of the real Varnock.exe, driven from this process with real messages, the real
// mouse and real keys: pages and file lists, starting files, the tray, the menu, the pending
// window, docking, the keyboard's way in and out, and the ways the program ends.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "app/toolbar_window.h"
#include "appearance/skin/skin_apply.h"
#include "appearance/skin/skin_files.h"
#include "appearance/skin/skin_format.h"
#include "forms/pending_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "platform/ui/internal.h"
#include "platform/ui/roll_menu_layout.h"
#include "tests/e2e/harness.h"
#include "varnock/settings.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

// A process of that file name runs (of any parent).
bool processRunning(const wchar_t* exeName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    found = _wcsicmp(entry.szExeFile, exeName) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

fs::path desktop() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// A top-level window of this process standing for the program the estimator works in (the
// drawing viewer that F1 picks from), in the foreground. Its own thread runs its messages, as
// another program's would: activation from another process reaches it as a message.
class UserWindow {
 public:
  UserWindow() {
    std::promise<HWND> made;
    std::future<HWND> madeWindow = made.get_future();
    thread_ = std::thread([this, &made] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"ToolbarTestUserWindow";
      RegisterClassW(&windowClass);
      HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"drawing viewer",
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 520, 320, 200, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
      threadId_ = GetCurrentThreadId();
      made.set_value(window);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (window) DestroyWindow(window);
    });
    window_ = madeWindow.get();
    if (window_ && waitUntilShownInPlace(window_)) SetForegroundWindow(window_);
  }
  ~UserWindow() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  UserWindow(const UserWindow&) = delete;
  UserWindow& operator=(const UserWindow&) = delete;

  [[nodiscard]] HWND handle() const { return window_; }
  [[nodiscard]] bool inFront() const {
    return window_ && waitUntil([&] { return GetForegroundWindow() == window_; });
  }

 private:
  std::thread thread_;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
};

class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = makeProgramFolder(windowsPath(E2E_WORK_DIR) + L"\\" + toWide(name),
                                windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
    fs::copy_file(windowsPath(MARKER_EXE), fs::path(folder_.root) / L"exe" / L"标记程序.exe");
    ASSERT_EQ(session_.start(folder_), "");
  }

  HWND control(const char* name) const {
    return findControl(session_.toolbar, forms::toolbarForm(), name);
  }

  void chooseMenuItem(int group, int item) {
    ASSERT_EQ(chooseRollMenuItem(control("卷帘式菜单1"), group, item), "");
  }

  HWND trayWindow() const { return findWindowTitled(L"Wine System Tray"); }

  // The first slot of wine's stand-alone tray window holds our icon.
  POINT traySlot() const {
    POINT at{10, 10};
    ClientToScreen(trayWindow(), &at);
    return at;
  }

  bool hiddenInTray() const { return !IsWindowVisible(session_.toolbar); }

  // That the toolbar stays where it is can only be seen over time: a few of its docking ticks
  // pass, and its thread has handled what came meanwhile.
  void letDockingTicksPass() {
    const ui::Form& form = forms::toolbarForm();
    Sleep(3 * form.controls[form.rowIndex("自动隐藏")].style.intervalMs);
    ASSERT_TRUE(inputHandled(session_.toolbar));
  }

  // Two clicks at one place within the double-click time make a double-click, which the label
  // does not take for a press: each minimise of a test clicks the label at its own place.
  void minimiseWithTheDashLabel(int place) {
    ASSERT_TRUE(waitUntilShownInPlace(session_.toolbar));
    const RECT r = screenRect(control("透明标签3"));
    click(r.left + 3 + 6 * place, (r.top + r.bottom) / 2);
    ASSERT_TRUE(waitUntil([&] { return hiddenInTray(); }))
        << "the \"--\" label hides the toolbar" << IsIconic(session_.toolbar)
        << IsWindowVisible(session_.toolbar);
  }

  // The tray icon's menu, opened by the pointer; "显示" chosen in it with the arrow and Enter.
  void showByTheTrayMenuKeys() {
    ASSERT_NE(trayWindow(), nullptr);
    const POINT slot = traySlot();
    click(slot.x, slot.y, true);
    HWND menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = findPopupMenu()) != nullptr; }));
    pressKey(VK_DOWN);
    pressKey(VK_RETURN);
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == session_.toolbar; }))
        << "the toolbar shown from the tray takes the keyboard; in front: "
        << text(GetForegroundWindow());
    EXPECT_TRUE(IsWindowVisible(session_.toolbar) && !IsIconic(session_.toolbar));
    EXPECT_EQ(findPopupMenu(), nullptr) << "one menu per right click";
    // Where Win32 has it: a window the window manager took over would be placed anew.
    EXPECT_TRUE(waitUntilShownInPlace(session_.toolbar));
  }

  std::string focused() const { return focusedName(session_.toolbar, forms::toolbarForm()); }

  // What holds the focus once a key has moved it (or a moment has passed).
  std::string afterKey(WORD key, std::initializer_list<WORD> held = {}) {
    HWND before = focusOf(session_.toolbar);
    pressKey(key, held);
    waitUntil([&] { return focusOf(session_.toolbar) != before; }, 2000);
    return focused();
  }

  // The focus comes to that control a moment after the toolbar comes to the foreground.
  bool focusComesTo(const char* name) const {
    return waitUntil([&] { return focused() == name; });
  }

  ProgramFolder folder_;
  ProgramOnToolbar session_;
};

TEST_F(ToolbarTest, IsABorderlessTopmostPanelOfTheFormsSize) {
  const RECT r = screenRect(session_.toolbar);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 422);
  EXPECT_TRUE(GetWindowLongPtrW(session_.toolbar, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(session_.toolbar, GWL_STYLE) & WS_CAPTION);
  EXPECT_EQ(text(control("透明标签3")), "--");
  // The form's text, or already the first online count (a phrase from "当" to "线").
  const std::string onlineCount = text(control("透明标签4"));
  EXPECT_TRUE(onlineCount == "在线人数" ||
              (onlineCount.rfind("当", 0) == 0 && onlineCount.size() >= 4 &&
               onlineCount.compare(onlineCount.size() - 2, 2, "线") == 0))
      << onlineCount;
  for (const char* name :
       {"按钮2", "按钮3", "按钮4", "按钮5", "选择夹1", "卷帘式菜单1", "文件框1", "按钮1"}) {
    EXPECT_NE(control(name), nullptr) << name;
  }
}

// Start-up maps the skin library from memory and the toolbar applies skin 8 to itself: its
// background (below the picture, right of the online count) is the skin's, not the system's.
TEST_F(ToolbarTest, WearsSkinEight) {
  const SkinFile& file = SkinFiles[8 - 1][kDefaultSkinVariant - 1];
  skinformat::SkinLook look{};
  ASSERT_TRUE(skinformat::readSkin(file.data, file.size, look));
  const COLORREF skinBackground = look.colours[skinformat::kWindowBack];
  ASSERT_NE(skinBackground, GetSysColor(COLOR_BTNFACE));
  const RECT r = screenRect(session_.toolbar);
  HDC screen = GetDC(nullptr);
  const COLORREF shown = GetPixel(screen, r.left + 180, r.top + 411);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(shown, skinBackground);
}

// A click's handler that waits on the window system answers the harness's barrier before it
// ends: what a click does is looked for until it shows.
TEST_F(ToolbarTest, PageButtonsListTheFoldersAnew) {
  ASSERT_EQ(clickControl(control("按钮3")), "");
  EXPECT_TRUE(waitUntil([&] {
    return listBoxItems(control("文件框1")) == std::vector<std::string>{"标记程序.exe", "说明.txt"};
  }));
  ASSERT_EQ(clickControl(control("按钮4")), "");
  EXPECT_TRUE(waitUntil([&] {
    return listBoxItems(control("文件框2")) == std::vector<std::string>{"sample-atlas.pdf"} &&
           IsWindowVisible(GetParent(control("文件框2"))) &&
           !IsWindowVisible(GetParent(control("文件框1")));
  }));

  // A file added later is listed the next time its page is chosen, by button or by tab.
  std::ofstream(fs::path(folder_.root) / L"TJ" / L"新图集.pdf") << "%PDF";
  std::ofstream(fs::path(folder_.root) / L"exe" / L"工具.bat") << "@echo off";
  EXPECT_EQ(listBoxItems(control("文件框2")).size(), 1u);
  ASSERT_EQ(clickControl(control("按钮4")), "");
  EXPECT_TRUE(waitUntil([&] {
    return listBoxItems(control("文件框2")) ==
           std::vector<std::string>{"sample-atlas.pdf", "新图集.pdf"};
  }));

  ASSERT_EQ(clickControl(control("按钮5")), "");
  EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(control("按钮1")) != 0; }));
  // The user clicks the tab "外" on the tab control itself.
  HWND tab = control("选择夹1");
  RECT tabRect = screenRect(tab);
  // Four titles share the width equally; "外" is the second.
  const int titleWidth = (tabRect.right - tabRect.left - 4) / 4;
  click(tabRect.left + 2 + titleWidth + titleWidth / 2, tabRect.top + 10);
  EXPECT_TRUE(waitUntil([&] { return listBoxItems(control("文件框1")).size() == 3; }));
  ASSERT_EQ(clickControl(control("按钮2")), "");
  EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(control("卷帘式菜单1")) != 0; }));
}

TEST_F(ToolbarTest, DoubleClickStartsTheSelectedFileAndNothingWithoutSelection) {
  ASSERT_EQ(clickControl(control("按钮3")), "");
  HWND list = control("文件框1");
  ASSERT_TRUE(waitUntil([&] { return listBoxItems(list).size() == 2; }));
  const fs::path marker = fs::path(folder_.root) / L"exe" / L"ran.txt";
  RECT client;
  GetClientRect(list, &client);
  const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));

  // Nothing selected: a double-click below the entries starts nothing. The list starts a file
  // while it handles the double-click, so by then the program would be running or done.
  ASSERT_EQ(clickControlAt(list, POINT{30, client.bottom - 10}, true), "");
  EXPECT_FALSE(processRunning(L"标记程序.exe"));
  EXPECT_FALSE(fs::exists(marker));

  // Entry 0 is 标记程序.exe: it runs and leaves its mark.
  ASSERT_EQ(clickControlAt(list, POINT{30, itemHeight / 2}, true), "");
  EXPECT_TRUE(waitUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 0; }));
  EXPECT_TRUE(waitUntil([&] { return fs::exists(marker); }, 10000));
}

TEST_F(ToolbarTest, MinimisedToTheTrayAndBackByDoubleClickOrShow) {
  const RECT before = screenRect(session_.toolbar);
  ASSERT_NO_FATAL_FAILURE(minimiseWithTheDashLabel(0));
  ASSERT_NE(trayWindow(), nullptr);
  const POINT slot = traySlot();
  doubleClick(slot.x, slot.y);
  EXPECT_TRUE(
      waitUntil([&] { return IsWindowVisible(session_.toolbar) && !IsIconic(session_.toolbar); }));
  // Restoring clears the minimised state a moment before the window leaves its icon's place.
  EXPECT_TRUE(waitUntil([&] {
    const RECT after = screenRect(session_.toolbar);
    return after.left == before.left && after.top == before.top;
  })) << "back where it was";

  ASSERT_NO_FATAL_FAILURE(minimiseWithTheDashLabel(1));
  click(slot.x, slot.y, true);
  HWND menu = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (menu = findPopupMenu()) != nullptr; }));
  const RECT m = screenRect(menu);
  click(m.left + 20, m.top + (m.bottom - m.top) / 4);  // "显示"
  EXPECT_TRUE(
      waitUntil([&] { return IsWindowVisible(session_.toolbar) && !IsIconic(session_.toolbar); }));
  EXPECT_EQ(session_.program->waitForExit(0), STILL_ACTIVE);
}

// A restarted Explorer has lost every icon and tells each program so with "TaskbarCreated":
// the toolbar's icon is then there again, and its menu comes at a right click.
TEST_F(ToolbarTest, TrayIconComesBackWhenTheTaskbarIsMadeAnew) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = session_.toolbar;
  icon.uID = ToolbarWindow::kTrayIconId;
  // Changing nothing of an icon succeeds exactly when the icon exists.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &icon));
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
  ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &icon));

  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  EXPECT_TRUE(waitUntil([&] { return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE; }));
  ASSERT_TRUE(waitUntil([&] { return trayWindow() != nullptr; }));
  const POINT slot = traySlot();
  click(slot.x, slot.y, true);
  HWND menu = nullptr;
  EXPECT_TRUE(waitUntil([&] { return (menu = findPopupMenu()) != nullptr; }));
  pressKey(VK_ESCAPE);
}

TEST_F(ToolbarTest, TrayMenuExitEndsTheProgramWithCodeZero) {
  ASSERT_NE(trayWindow(), nullptr);
  const POINT slot = traySlot();
  click(slot.x, slot.y, true);
  HWND menu = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (menu = findPopupMenu()) != nullptr; }));
  const RECT m = screenRect(menu);
  click(m.left + 20, m.top + (m.bottom - m.top) * 3 / 4);  // "退出"
  EXPECT_EQ(session_.program->waitForExit(10000), 0u);
}

TEST_F(ToolbarTest, DestroyingTheToolbarEndsTheProgramWithCodeZero) {
  PostMessageW(session_.toolbar, WM_CLOSE, 0, 0);
  EXPECT_EQ(session_.program->waitForExit(10000), 0u);
}

TEST_F(ToolbarTest, QuantitySheetIsCopiedToTheDesktopReplacingAnOlderCopy) {
  const fs::path copy = desktop() / L"工程量计算表格.xlsx";
  std::error_code ignored;
  fs::remove(copy, ignored);
  const std::string original = readFileBytes(fs::path(folder_.root) / L"pz" / L"gcl.xlsx");
  ASSERT_FALSE(original.empty());

  ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kToolGroup, 4));
  ASSERT_TRUE(waitUntil([&] { return fs::exists(copy) && readFileBytes(copy) == original; }));
  std::ofstream(copy, std::ios::binary) << "changed";
  ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kToolGroup, 4));
  EXPECT_TRUE(waitUntil([&] { return readFileBytes(copy) == original; }));
  EXPECT_EQ(session_.program->countWindows("PendingWindow"), 0)
      << "no item of the tool group opens it";
}

TEST_F(ToolbarTest, PendingWindowOpensOnceWithItsText) {
  ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kQueryGroup, 0));
  HWND pending = session_.program->waitForWindow("PendingWindow");
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(text(pending), "待添加");
  const RECT r = screenRect(pending);
  EXPECT_EQ(r.right - r.left, 380);
  EXPECT_EQ(r.bottom - r.top, 250);
  EXPECT_EQ(
      text(findControl(pending, forms::pendingForm(), "编辑框1")),
      std::string("功能尚未完善。。。。等待更新版本。\r\n\r\n\r\n\r\n如有好的建议，联系邮箱  ") +
          settings::kContactEmail);

  ShowWindow(pending, SW_MINIMIZE);
  ASSERT_TRUE(waitUntil([&] { return IsIconic(pending) != 0; }));
  ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kQueryGroup, 0));
  EXPECT_TRUE(waitUntil([&] { return !IsIconic(pending); })) << "opening it again restores it";
  EXPECT_EQ(session_.program->countWindows("PendingWindow"), 1);
}

TEST_F(ToolbarTest, DocksAtTheTopEdgeHidesAndComesBackUnderThePointer) {
  const RECT start = screenRect(session_.toolbar);
  const int left = start.left;
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, 1) << "below the edge it never hides";

  SetWindowPos(session_.toolbar, nullptr, left, 0, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == 2 - 422; }))
      << screenRect(session_.toolbar).top;
  EXPECT_EQ(screenRect(session_.toolbar).left, left);

  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, -420) << "stays hidden while the pointer is away";
  moveMouse(left + 50, 40);
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, -420);
  moveMouse(left + 50, 3);
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, -420) << "row 3 is below the 2-pixel strip";
  moveMouse(left + 50, 1);
  ASSERT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == 0; }));
  moveMouse(left + 50, 300);
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, 0) << "the pointer is still over it";
  moveMouse(left - 100, 600);
  EXPECT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == -420; }));
}

// Only the keyboard that came in through the tray keeps a docked toolbar in view. Being in the
// foreground by other means (under wine a drag with the mouse leaves the toolbar there) does not:
// it docks and hides as the pointer says.
TEST_F(ToolbarTest, InTheForegroundWithoutTheKeyboardItStillHidesWhenDocked) {
  const int left = screenRect(session_.toolbar).left;
  moveMouse(left - 100, 600);
  SetForegroundWindow(session_.toolbar);
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == session_.toolbar; }));

  SetWindowPos(session_.toolbar, nullptr, left, 0, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == 2 - 422; }))
      << screenRect(session_.toolbar).top;
}

// The keyboard's way in is the tray: its menu, chosen with keys, shows the toolbar with the
// keyboard in its menu. From there keys alone turn the pages, start a file and open a tool; the
// pointer on the toolbar never takes the foreground from the window the user works in.
TEST_F(ToolbarTest, ShownFromTheTrayByKeysItIsWorkedWithKeysAlone) {
  const ui::Form& form = forms::toolbarForm();
  UserWindow user;
  ASSERT_TRUE(user.inFront());
  ASSERT_EQ(clickControl(control("按钮3")), "");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(control("文件框1")) != 0; }));
  ASSERT_EQ(clickControl(control("按钮2")), "");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(control("卷帘式菜单1")) != 0; }));
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(GetForegroundWindow(), user.handle()) << "a click on the toolbar does not activate it";
  ASSERT_NO_FATAL_FAILURE(minimiseWithTheDashLabel(0));
  EXPECT_EQ(GetForegroundWindow(), user.handle());

  ASSERT_NO_FATAL_FAILURE(showByTheTrayMenuKeys());
  EXPECT_TRUE(focusComesTo("卷帘式菜单1")) << focused();
  EXPECT_EQ(
      tabThrough(session_.toolbar, form, 6),
      (std::vector<std::string>{"按钮2", "按钮3", "按钮4", "按钮5", "选择夹1", "卷帘式菜单1"}));
  EXPECT_EQ(tabThrough(session_.toolbar, form, 1, true), std::vector<std::string>{"选择夹1"});
  EXPECT_EQ(afterKey(VK_TAB), "卷帘式菜单1");

  // Ctrl+Tab turns to 外 as its button does, listing the folder anew; arrows select, Enter starts.
  writeFileBytes(fs::path(folder_.root) / L"exe" / L"说明2.txt", "added");
  HWND programs = control("文件框1");
  EXPECT_EQ(afterKey(VK_TAB, {VK_CONTROL}), "文件框1");
  ASSERT_TRUE(waitUntil([&] {
    return listBoxItems(programs) ==
           std::vector<std::string>{"标记程序.exe", "说明.txt", "说明2.txt"};
  }));
  auto selected = [&] { return SendMessageW(programs, LB_GETCURSEL, 0, 0); };
  const struct {
    WORD key;
    LRESULT selects;
  } arrows[] = {{VK_HOME, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_HOME, 0}};
  for (const auto& arrow : arrows) {
    pressKey(arrow.key);
    EXPECT_TRUE(waitUntil([&] { return selected() == arrow.selects; }))
        << arrow.key << " selects " << selected();
  }
  const fs::path marker = fs::path(folder_.root) / L"exe" / L"ran.txt";
  pressKey(VK_RETURN);
  EXPECT_TRUE(waitUntil([&] { return fs::exists(marker); }, 10000)) << "Enter starts 标记程序.exe";
  EXPECT_EQ(afterKey(VK_TAB, {VK_CONTROL, VK_SHIFT}), "卷帘式菜单1");

  // The menu: the keyboard's entry is marked; End is the header of 查询, Enter opens it; Home
  // and Enter open 工具 again, six steps down is 大写转换, and Enter opens it.
  HWND menu = control("卷帘式菜单1");
  RECT client;
  GetClientRect(menu, &client);
  ui::RollMenuLayout layout{{7, 1}, forms::kToolGroup, client.bottom};
  // A point in the left margin of each item, as the screen shows it.
  auto itemColours = [&] {
    const std::vector<COLORREF> pixels = capturePixels(menu);
    const RECT outer = screenRect(menu);
    std::vector<COLORREF> colours;
    for (int item = 0; item < 7; ++item) {
      POINT at{6, (layout.item(item).top + layout.item(item).bottom) / 2};
      MapWindowPoints(menu, nullptr, &at, 1);
      colours.push_back(pixels[static_cast<std::size_t>(
          (at.y - outer.top) * (outer.right - outer.left) + (at.x - outer.left))]);
    }
    return colours;
  };
  for (int step = 0; step < 6; ++step) pressKey(VK_DOWN);
  std::vector<COLORREF> shown;
  EXPECT_TRUE(waitUntil([&] {
    shown = itemColours();
    return shown[5] != shown[4] && shown[5] != shown[6] && shown[4] == shown[6];
  })) << "大写转换 alone is marked";
  pressKey(VK_END);
  pressKey(VK_RETURN);
  EXPECT_TRUE(waitUntil(
      [&] { return SendMessageW(menu, ui::detail::kRollGetGroup, 0, 0) == forms::kQueryGroup; }));
  pressKey(VK_HOME);
  pressKey(VK_RETURN);
  EXPECT_TRUE(waitUntil(
      [&] { return SendMessageW(menu, ui::detail::kRollGetGroup, 0, 0) == forms::kToolGroup; }));
  for (int step = 0; step < 6; ++step) pressKey(VK_DOWN);
  pressKey(VK_RETURN);
  HWND amount = session_.program->waitForWindow("AmountWindow");
  ASSERT_NE(amount, nullptr);
  EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == amount; }));
  EXPECT_EQ(session_.program->countWindows("PendingWindow"), 0);
}

// Escape gives the keyboard back to the window the user came from; the toolbar stays. A docked
// toolbar holding the keyboard is in view, and hides again once it has given it back.
TEST_F(ToolbarTest, EscapeGivesTheKeyboardBackAndADockedToolbarHidesAgain) {
  UserWindow user;
  ASSERT_TRUE(user.inFront());
  const int left = screenRect(session_.toolbar).left;
  SetWindowPos(session_.toolbar, nullptr, left, 0, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == -420; }));

  ASSERT_NO_FATAL_FAILURE(showByTheTrayMenuKeys());
  EXPECT_EQ(screenRect(session_.toolbar).top, 0);
  moveMouse(5, 900);
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  EXPECT_EQ(screenRect(session_.toolbar).top, 0) << "in view while it holds the keyboard";
  EXPECT_EQ(afterKey(VK_TAB, {VK_CONTROL, VK_SHIFT}), "按钮1");  // 鸣谢, on 赏赞

  pressKey(VK_ESCAPE);
  EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == user.handle(); }))
      << "in front: " << text(GetForegroundWindow());
  EXPECT_TRUE(IsWindowVisible(session_.toolbar));
  EXPECT_EQ(session_.program->waitForExit(0), STILL_ACTIVE);
  EXPECT_TRUE(waitUntil([&] { return screenRect(session_.toolbar).top == -420; }))
      << screenRect(session_.toolbar).top;

  // Back in by the tray: the keyboard lands on the page's 鸣谢, which Space presses.
  ASSERT_NO_FATAL_FAILURE(showByTheTrayMenuKeys());
  EXPECT_TRUE(focusComesTo("按钮1")) << focused();
  pressKey(VK_SPACE);
  EXPECT_NE(session_.program->waitForWindow("ThanksWindow"), nullptr);
}

// The shell of Windows reaches the icon from the keyboard too: Enter on it opens the toolbar,
// the context-menu key its menu. Wine's tray takes no keys, so its messages stand in for them.
// Escape then goes back to the window the user turned to while the toolbar waited in the tray.
TEST_F(ToolbarTest, TrayIconOpensAtTheShellsKeyboardNotifications) {
  UserWindow before;
  ASSERT_TRUE(before.inFront());
  ASSERT_NO_FATAL_FAILURE(minimiseWithTheDashLabel(0));
  UserWindow meanwhile;
  ASSERT_TRUE(meanwhile.inFront());
  ASSERT_NO_FATAL_FAILURE(letDockingTicksPass());
  const LPARAM icon = static_cast<LPARAM>(ToolbarWindow::kTrayIconId) << 16;
  PostMessageW(session_.toolbar, ui::detail::kTrayMessage, 0, NIN_KEYSELECT | icon);
  EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == session_.toolbar; }));
  EXPECT_TRUE(IsWindowVisible(session_.toolbar) && !IsIconic(session_.toolbar));
  EXPECT_TRUE(focusComesTo("卷帘式菜单1")) << focused();
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == meanwhile.handle(); }))
      << "in front: " << text(GetForegroundWindow());

  // The menu shows where the shell asks (at the icon), wherever the pointer is.
  moveMouse(5, 900);
  const POINT anchor{400, 300};
  PostMessageW(session_.toolbar, ui::detail::kTrayMessage, MAKEWPARAM(anchor.x, anchor.y),
               WM_CONTEXTMENU | icon);
  HWND menu = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (menu = findPopupMenu()) != nullptr; }));
  const RECT at = screenRect(menu);
  EXPECT_EQ(at.left, anchor.x);
  EXPECT_EQ(at.top, anchor.y);
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(waitUntil([&] { return findPopupMenu() == nullptr; }));
}

}  // namespace
}  // namespace varnock::e2e
