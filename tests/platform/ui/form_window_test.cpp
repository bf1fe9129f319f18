// Windows built from a form table: real controls, events reaching their handlers, open-once.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "platform/base/wide.h"
#include "platform/ui/framework.h"
#include "platform/ui/open_once.h"
#include "platform/ui/roll_menu_layout.h"
#include "platform/ui/window.h"
#include "tests/e2e/harness.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock::ui {
namespace {

using K = ControlKind;

// Builds real windows from form tables and looks at them from both sides: through the Window and
// Control objects, and through native handles and messages. Most tests use this one table and
// create the window; those that watch events set handlers and then send the messages that Windows
// would send. What arrives through the queue needs pumpFor() or pumpUntil() to run it. Wrong
// control names and calls are tested by build: with VARNOCK_CHECKED_CONTROL_NAMES they must end
// the program, without it they show a box once, which a helper thread answers. The last tests
// follow when a closed window's object is deleted, by way of CanaryWindow.
const Form& sampleForm() {
  // clang-format off
  static const Form form{
      {"SampleWindow", "样例窗口", 400, 360, Frame::Fixed, kCentred},
      {
          {"按钮1", K::Button, {}, 8, 8, 80, 24, "确定"},
          {"标签1", K::Label, {}, 96, 8, 80, 24, "标签", kHidden},
          {"透明标签1", K::TransparentLabel, {}, 180, 8, 80, 24, "在线人数", 0, {.textColor = 0x0000FF}},
          {"图片框1", K::PictureBox, {}, 8, 40, 120, 80, ""},
          {"按钮2", K::Button, "图片框1", 4, 4, 60, 20, "内"},
          {"选择夹1", K::TabControl, {}, 140, 40, 250, 160, "", 0, {.items = {"甲", "乙"}}},
          {"文件框1", K::FileListBox, {"选择夹1", 1}, 0, 0, 200, 100, ""},
          {"卷帘式菜单1", K::RollDownMenu, {"选择夹1", 0}, 0, 0, 200, 120, "", 0,
           {.groups = {{"工具", {"一", "二", "三"}}, {"查询", {"待添加"}}}}},
          {"编辑框1", K::Edit, {}, 8, 210, 120, 22, ""},
          {"编辑框2", K::MultiLineEdit, {}, 8, 240, 200, 60, "第一行", kVerticalScroll},
          {"组合框1", K::ComboBox, {}, 140, 210, 60, 20, "", 0, {.items = {"+", "-", "*", "/"}, .selected = 0}},
          {"选择框1", K::CheckBox, {}, 210, 210, 80, 20, "换算", kChecked},
          {"单选框1", K::RadioButton, {}, 210, 232, 80, 20, "mm→m", kChecked},
          {"单选框2", K::RadioButton, {}, 210, 254, 80, 20, "mm2→m2"},
          {"时钟1", K::Timer, {}, 0, 0, 0, 0, "", kHidden, {.intervalMs = 0}},
          {"分组框1", K::GroupBox, {}, 300, 210, 90, 90, "分组"},
          {"按钮3", K::Button, "分组框1", 8, 20, 60, 20, "组内"},
          {"拖放对象1", K::DropTarget},
          {"菜单1", K::PopupMenu, {}, 0, 0, 0, 0, "", 0, {.items = {"显示", "退出"}}},
      }};
  // clang-format on
  return form;
}

// <chrono> is avoided: libstdc++'s C++20 <chrono> does not compile with GBK literals.
void pumpFor(unsigned milliseconds) {
  // Runs the message loop for a fixed time, for tests that expect something not to happen. The
  // short sleep in each round keeps the loop from using a whole processor.
  const ULONGLONG until = GetTickCount64() + milliseconds;
  while (GetTickCount64() < until) {
    processPendingMessages();
    Sleep(5);
  }
}

// Runs the message loop until `done` holds, and gives false when the limit passes first. The
// condition is asked before each round, so one that already holds returns without handling a
// message, and the effect of the last round still counts.
template <typename Done>
bool pumpUntil(Done done, unsigned limitMs = 3000) {
  const ULONGLONG until = GetTickCount64() + limitMs;
  while (!done()) {
    if (GetTickCount64() > until) return false;
    processPendingMessages();
    Sleep(5);
  }
  return true;
}

// Gives the native class name, up to 63 characters, or an empty string if the call fails, since
// the buffer starts zeroed.
std::wstring className(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The framework is started once, before the first window of the suite. The layout tests below need
// no window and so do without this fixture.
class FormWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(initFramework()); }
};

TEST_F(FormWindowTest, BuildsEveryRowAsARealControl) {
  Window window(sampleForm());
  ASSERT_TRUE(window.create());
  EXPECT_EQ(window.title(), "样例窗口");
  EXPECT_EQ(window.width(), 400);
  EXPECT_EQ(window.height(), 360);

  struct Case {
    const char* name;
    const wchar_t* nativeClass;  // null: no native window
    const char* text;
  } cases[] = {
      {"按钮1", L"Button", "确定"},
      {"标签1", L"Static", "标签"},
      {"透明标签1", L"Static", "在线人数"},
      {"图片框1", L"VarnockPanel", ""},
      {"按钮2", L"Button", "内"},
      {"选择夹1", L"SysTabControl32", ""},
      {"文件框1", L"ListBox", ""},
      {"卷帘式菜单1", L"VarnockRollMenu", ""},
      {"编辑框1", L"Edit", ""},
      {"编辑框2", L"Edit", "第一行"},
      {"组合框1", L"ComboBox", "+"},
      {"选择框1", L"Button", "换算"},
      {"单选框1", L"Button", "mm→m"},
      {"分组框1", L"Button", "分组"},
      {"按钮3", L"Button", "组内"},
      {"时钟1", nullptr, ""},
      {"拖放对象1", nullptr, ""},
      {"菜单1", nullptr, ""},
  };
  // Goes from the name in the table to the Control and on to the native window, and checks that
  // all three agree.
  for (const Case& c : cases) {
    Control& control = window.control(c.name);
    EXPECT_EQ(control.name(), c.name);
    // Ids follow the order of the rows, so moving a row in the table changes the ids of its
    // neighbours.
    EXPECT_EQ(control.id(), kFirstControlId + sampleForm().rowIndex(c.name)) << c.name;
    // The timer, the drop target and the popup menu have no window of their own, so the checks
    // below don't apply to them.
    if (!c.nativeClass) {
      EXPECT_EQ(control.handle(), nullptr) << c.name;
      continue;
    }
    ASSERT_NE(control.handle(), nullptr) << c.name;
    // Compared without regard to case, as class names in Windows are not case-sensitive.
    EXPECT_EQ(_wcsicmp(className(control.handle()).c_str(), c.nativeClass), 0) << c.name;
    // A combo box's text is its selected entry: row 组合框1 has `.selected = 0`, so it reads "+".
    EXPECT_EQ(control.text(), c.text) << c.name;
    EXPECT_EQ(GetDlgCtrlID(control.handle()), control.id()) << c.name;
  }

  // Parents as the rows name them.
  EXPECT_EQ(GetParent(window.control("按钮2").handle()), window.control("图片框1").handle());
  EXPECT_EQ(GetParent(window.control("按钮3").handle()), window.control("分组框1").handle());
  // A tab control holds a panel for each page, and the page's controls lie on that panel. The tab
  // control is therefore the parent's parent.
  EXPECT_EQ(GetParent(GetParent(window.control("文件框1").handle())),
            window.control("选择夹1").handle());

  // Flags and styles of the rows.
  EXPECT_FALSE(window.control("标签1").visible());
  EXPECT_TRUE(window.control("选择框1").checked());
  EXPECT_TRUE(window.control("单选框1").checked());
  EXPECT_FALSE(window.control("单选框2").checked());
  EXPECT_EQ(window.control("组合框1").itemCount(), 4);
  // Entries count from 0, so index 3 is the last of the four.
  EXPECT_EQ(window.control("组合框1").itemText(3), "/");
  EXPECT_TRUE(GetWindowLongPtrW(window.control("编辑框2").handle(), GWL_STYLE) & ES_MULTILINE);
  // Looked for on the window, because the drop target has no window that could take files.
  EXPECT_TRUE(GetWindowLongPtrW(window.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(window.control("组合框1").selectedIndex(), 0);
  // The way back from a native handle must give this same object.
  EXPECT_EQ(Window::fromHandle(window.handle()), &window);
}

#ifdef VARNOCK_CHECKED_CONTROL_NAMES
// A list view holds its rows in the control and answers the native list view's requests for
// what it shows: rows read back alike whether they went in one at a time or in a batch, through
// the control and through the list view's own messages, and after being emptied from outside.
TEST_F(FormWindowTest, ListViewRowsReadBackAsAddedAndAsTheListViewShowsThem) {
  // clang-format off
  static const Form form{
      {"ListWindow", "列表", 300, 200, Frame::Fixed, kCentred},
      {{"超级列表框1", K::ListView, {}, 4, 4, 280, 150, "", 0, {.items = {"序号", "名称", "备注"}}}}};
  // clang-format on
  const std::vector<std::vector<std::string>> rows = {
      {"1", "张三", "好用"}, {"2", "李四"}, {"3", "王五", "希望更新"}};
  // Asks the list view itself for a cell, through its own message. The message returns the length
  // of the text, which cuts the buffer to size. 63 characters fit.
  const auto nativeCell = [](HWND list, int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return fromWide(std::wstring(text, static_cast<std::size_t>(length)));
  };
  // Both ways of filling must give the same rows, so the whole check runs once for each, on a new
  // window.
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "in a batch" : "one at a time");
    Window window(form);
    ASSERT_TRUE(window.create());
    Control& list = window.control("超级列表框1");
    const auto fill = [&] {
      // Declared outside the condition so that the batch lasts until the last row is in. It is
      // gone when fill() returns, before anything is read back.
      std::unique_ptr<RowBatch> batch;
      if (batched) batch = std::make_unique<RowBatch>(list, static_cast<int>(rows.size()));
      for (const auto& row : rows) {
        // addRow() takes the text of column 0 and gives the row's index, and the other columns are
        // set one by one from 1 on.
        const int index = list.addRow(row[0]);
        for (std::size_t column = 1; column < row.size(); ++column)
          list.setCell(index, static_cast<int>(column), row[column]);
      }
    };
    fill();
    ASSERT_EQ(list.itemCount(), 3);
    ASSERT_EQ(SendMessageW(list.handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const auto& cells = rows[static_cast<std::size_t>(row)];
        // A row may have fewer cells than the list has columns. The second row has two, so column
        // 2 of row 1 is expected to read "".
        const std::string expected = static_cast<std::size_t>(column) < cells.size()
                                         ? cells[static_cast<std::size_t>(column)]
                                         : "";
        EXPECT_EQ(list.cell(row, column), expected) << row << "," << column;
        EXPECT_EQ(nativeCell(list.handle(), row, column), expected) << row << "," << column;
      }
    }
    EXPECT_EQ(list.cell(3, 0), "") << "past the last row";
    list.setSelectedIndex(2);
    EXPECT_EQ(list.selectedIndex(), 2);

    // Emptied from outside, as a user of the list view's messages may: the next fill starts at 0.
    SendMessageW(list.handle(), LVM_DELETEALLITEMS, 0, 0);
    // The control keeps the rows itself, so it must notice that the native list was emptied and
    // drop its own copy.
    EXPECT_EQ(list.cell(0, 1), "");
    fill();
    EXPECT_EQ(list.itemCount(), 3);
    // Had the old rows stayed, the new ones would come after them and the count above would be 6.
    EXPECT_EQ(nativeCell(list.handle(), 0, 1), "张三");
    list.clearItems();
    EXPECT_EQ(list.itemCount(), 0);
    // Reading a cell of an empty list gives "", as it does past the last row.
    EXPECT_EQ(list.cell(0, 0), "");
    window.destroy();
  }
}

TEST_F(FormWindowTest, AControlNameTheFormLacksStopsTheProgram) {
  Window window(sampleForm());
  // EXPECT_DEATH runs the statement in a child process and matches what that prints to stderr, so
  // the test program itself goes on.
  EXPECT_DEATH((void)window.control("按钮9"), "window SampleWindow has no control");
}
#else
// The user answers the box that the shipped program shows, from a thread of its own: the box is
// modal and holds the test's thread. A box that never comes ends the test program rather than
// leave it waiting.
class UserAtTheBox {
 public:
  // Looking for the box starts here, so the object must be made before the call that shows the
  // box.
  UserAtTheBox() {
    // The thread keeps `this`. The thread member rules out copying and the declared destructor
    // rules out an implicit move, so the pointer stays good until the destructor has joined.
    thread_ = std::thread([this] {
      HWND box = e2e::waitForMessageBox(GetCurrentProcessId(), L"信息：", 20000);
      if (!box) {
        std::fprintf(stderr, "watchdog: no message box came\n");
        std::fflush(stderr);
        ExitProcess(3);
      }
      // Read before the click, because the click closes the box and its text goes with it.
      text_ = e2e::messageBoxText(box);
      pressed_ = e2e::clickMessageBoxButton(box, IDOK);
      // A box the click missed is closed all the same, so that the test fails instead of hanging.
      if (!pressed_) PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
  }
  // Joins if answered() was not called, as destroying a joinable thread would end the program.
  ~UserAtTheBox() {
    if (thread_.joinable()) thread_.join();
  }
  // What the box said and whether the click on OK closed it.
  std::pair<std::string, bool> answered() {
    // Waits until the box has been answered. The results have no lock, so they are read only after
    // the join. A second call skips the join and gives the same pair.
    if (thread_.joinable()) thread_.join();
    return {text_, pressed_};
  }

 private:
  // Written by the helper thread and read after the join, like `pressed_`.
  std::string text_;
  bool pressed_ = false;
  std::thread thread_;
};

TEST_F(FormWindowTest, AControlNameTheFormLacksIsShownOnceAndGivesAnInertControl) {
  Window window(sampleForm());
  int clicked = 0;
  // Set before the window exists: the Control objects are there as soon as the Window is, and keep
  // their handlers through create().
  window.control("按钮1").onClicked = [&] { ++clicked; };
  ASSERT_TRUE(window.create());
  ShowWindow(window.handle(), SW_SHOW);

  UserAtTheBox user;
  // This call stays in the modal box until the helper has clicked OK, and only then gives the
  // inert control.
  Control& missing = window.control("按钮9");
  const auto [shown, pressed] = user.answered();
  EXPECT_EQ(shown, "程序内部错误：窗口 SampleWindow 没有控件“按钮9”。");
  EXPECT_TRUE(pressed) << "a click on OK closes the box";

  // The inert control: no native window, and nothing done to it reaches anything.
  EXPECT_EQ(missing.handle(), nullptr);
  // Each setter must be ignored: the getters below still give the empty text, false and 0.
  missing.setText("改");
  missing.setVisible(true);
  missing.setEnabled(true);
  EXPECT_EQ(missing.text(), "");
  EXPECT_FALSE(missing.visible());
  EXPECT_FALSE(missing.enabled());
  EXPECT_EQ(missing.itemCount(), 0);

  // Once per name: asked again, the same inert control comes back without a box.
  EXPECT_EQ(&window.control("按钮9"), &missing);
  // Had the second request shown a box, it would have held this thread, and no helper is left to
  // answer it.
  EXPECT_EQ(e2e::findMessageBox(GetCurrentProcessId(), L"信息："), nullptr);

  // The window goes on: its real controls still take the user's clicks.
  ASSERT_TRUE(e2e::waitUntilShownInPlace(window.handle()));
  e2e::clickCentre(window.control("按钮1").handle());
  // The click's effect arrives through the queue, so the count is awaited while messages are
  // pumped.
  EXPECT_TRUE(pumpUntil([&] { return clicked == 1; }));
}
#endif

#ifdef VARNOCK_CHECKED_CONTROL_NAMES
// A call that the control's kind does not take stops a checked build like an unknown name.
// (A progress bar's setter on a roll-down menu, say, would otherwise do nothing unnoticed.)
TEST_F(FormWindowTest, ACallTheControlsKindDoesNotTakeStopsTheProgram) {
  // Each case pairs a control with a call that its kind does not take. The parentheses in the
  // reports are escaped because EXPECT_DEATH reads the text as a regular expression.
  struct Case {
    const char* control;
    const char* report;  // what the report says, as a regular expression
    std::function<void(Control&)> call;
  } cases[] = {
      {"按钮1", "\\(Button\\) takes no progress\\(\\)", [](Control& c) { (void)c.progress(); }},
      {"卷帘式菜单1", "\\(RollDownMenu\\) takes no setProgress\\(\\)",
       [](Control& c) { c.setProgress(50); }},
      {"编辑框1", "\\(Edit\\) takes no setChecked\\(\\)", [](Control& c) { c.setChecked(true); }},
      {"组合框1", "\\(ComboBox\\) takes no setCell\\(\\)",
       [](Control& c) { c.setCell(0, 1, "x"); }},
      {"文件框1", "\\(FileListBox\\) takes no currentGroup\\(\\)",
       [](Control& c) { (void)c.currentGroup(); }},
      {"选择框1", "\\(CheckBox\\) takes no itemCount\\(\\)",
       [](Control& c) { (void)c.itemCount(); }},
      {"编辑框2", "\\(MultiLineEdit\\) takes no setCurrentPage\\(\\)",
       [](Control& c) { c.setCurrentPage(1); }},
      {"标签1", "\\(Label\\) takes no setInterval\\(\\)", [](Control& c) { c.setInterval(100); }},
      {"时钟1", "\\(Timer\\) takes no appendText\\(\\)", [](Control& c) { c.appendText("x"); }},
      {"按钮1", "\\(Button\\) takes no showDialog\\(\\)",
       [](Control& c) { (void)c.showDialog("", 0); }},
  };
  Window window(sampleForm());
  ASSERT_TRUE(window.create());
  for (const Case& c : cases) {
    Control& control = window.control(c.control);
    // The call ends a child process only. The window here is untouched, and one window serves all
    // the cases.
    EXPECT_DEATH(c.call(control), c.report) << c.control;
  }
}
#else
// The shipped program shows a call that the control's kind does not take once, does nothing for
// it, and goes on.
TEST_F(FormWindowTest, ACallTheControlsKindDoesNotTakeIsShownOnceAndDoesNothing) {
  Window window(sampleForm());
  ASSERT_TRUE(window.create());
  ShowWindow(window.handle(), SW_SHOW);
  Control& menu = window.control("卷帘式菜单1");

  UserAtTheBox user;
  // The box holds this thread until `user` has answered it, so the helper had to be started first.
  menu.setProgress(50);
  const auto [shown, pressed] = user.answered();
  EXPECT_EQ(shown, "程序内部错误：窗口 SampleWindow 的控件“卷帘式菜单1”不支持 setProgress。");
  EXPECT_TRUE(pressed) << "a click on OK closes the box";

  // Once per call: the same call again shows nothing, and the getter answers 0 after its box.
  menu.setProgress(60);
  // The value differs from the first call's (60 after 50), yet no box comes: what counts is which
  // call was made, not its arguments.
  EXPECT_EQ(e2e::findMessageBox(GetCurrentProcessId(), L"信息："), nullptr);
  // The getter is a different call from the setter and shows a box of its own, so it needs a
  // second helper.
  UserAtTheBox second;
  EXPECT_EQ(menu.progress(), 0);
  EXPECT_EQ(second.answered().first,
            "程序内部错误：窗口 SampleWindow 的控件“卷帘式菜单1”不支持 progress。");

  // The menu itself is untouched: its own calls still answer.
  EXPECT_EQ(menu.currentItem(), -1);
}
#endif

TEST_F(FormWindowTest, NotificationsReachTheTypedHandlers) {
  Window window(sampleForm());
  // Each handler has its own counter, so an event that reaches the wrong control shows up as a
  // wrong count.
  int clicked = 0, insideClicked = 0, groupClicked = 0, changed = 0, comboChanged = 0,
      labelDown = 0;
  std::vector<int> pages;
  window.control("按钮1").onClicked = [&] { ++clicked; };
  window.control("按钮2").onClicked = [&] { ++insideClicked; };
  window.control("按钮3").onClicked = [&] { ++groupClicked; };
  window.control("编辑框1").onChanged = [&] { ++changed; };
  window.control("组合框1").onChanged = [&] { ++comboChanged; };
  window.control("透明标签1").onMouseDown = [&] { ++labelDown; };
  window.control("选择夹1").onPageChanged = [&](int page) { pages.push_back(page); };
  ASSERT_TRUE(window.create());

  // BM_CLICK is sent, and the button notifies its parent before the call returns. The counters can
  // be checked at once, without pumping messages.
  SendMessageW(window.control("按钮1").handle(), BM_CLICK, 0, 0);
  // The notification goes to the button's parent, here the picture box, which has to pass it on
  // for the handler to run.
  SendMessageW(window.control("按钮2").handle(), BM_CLICK, 0, 0);  // inside a picture box
  SendMessageW(window.control("按钮3").handle(), BM_CLICK, 0, 0);  // inside a group box
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(insideClicked, 1);
  EXPECT_EQ(groupClicked, 1);

  window.control("编辑框1").setText("12.5");
  // Setting an edit box's text from code does call onChanged, once, unlike a page set by code
  // further down.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(window.control("编辑框1").text(), "12.5");

  HWND combo = window.control("组合框1").handle();
  // CB_SETCURSEL changes the selection without a notification, so the message that a user's choice
  // would cause is sent by hand after it.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(comboChanged, 1);
  EXPECT_EQ(window.control("组合框1").selectedIndex(), 2);

  SendMessageW(window.control("透明标签1").handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(labelDown, 1);

  // Radio buttons of one parent exclude each other when clicked.
  SendMessageW(window.control("单选框2").handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(window.control("单选框2").checked());
  EXPECT_FALSE(window.control("单选框1").checked());

  // The user chooses page 1 on the tab control; a page set by code calls no handler.
  Control& tab = window.control("选择夹1");
  HWND tabHandle = tab.handle();
  // As with the combo box, setting the page by message tells nobody, so the TCN_SELCHANGE
  // notification is built by hand.
  TabCtrl_SetCurSel(tabHandle, 1);
  NMHDR change{tabHandle, static_cast<UINT_PTR>(tab.id()), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(window.handle(), WM_NOTIFY, tab.id(), reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(pages, std::vector<int>{1});
  // The file box lies on page 1 and the roll-down menu on page 0. Its panel is asked, because the
  // panel is what the tab control shows or hides.
  EXPECT_TRUE(IsWindowVisible(GetParent(window.control("文件框1").handle())));
  EXPECT_FALSE(IsWindowVisible(GetParent(window.control("卷帘式菜单1").handle())));
  tab.setCurrentPage(0);
  EXPECT_EQ(tab.currentPage(), 0);
  // Still the one entry from the user's choice: setCurrentPage(0) switched the panels but called
  // no handler.
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_TRUE(IsWindowVisible(GetParent(window.control("卷帘式菜单1").handle())));
}

TEST_F(FormWindowTest, TimerTicksUntilStopped) {
  Window window(sampleForm());
  int ticks = 0;
  window.control("时钟1").onTick = [&] { ++ticks; };
  ASSERT_TRUE(window.create());
  // The row's interval is 0, so 60 ms of pumping must bring no tick.
  pumpFor(60);
  EXPECT_EQ(ticks, 0) << "interval 0 is stopped";
  window.control("时钟1").setInterval(10);
  // Waits for three ticks and not for a number in a fixed time, as the system's timers are coarser
  // than 10 ms.
  EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }));
  window.control("时钟1").setInterval(0);
  const int stoppedAt = ticks;
  // Time enough for eight ticks of 10 ms, had the timer gone on.
  pumpFor(80);
  EXPECT_EQ(ticks, stoppedAt);
}

TEST_F(FormWindowTest, RollDownMenuOpensOneGroupAndReportsTheChosenItem) {
  Window window(sampleForm());
  std::vector<std::pair<int, int>> chosen;
  window.control("卷帘式菜单1").onItemChosen = [&](int group, int item) {
    chosen.emplace_back(group, item);
  };
  ASSERT_TRUE(window.create());
  Control& menu = window.control("卷帘式菜单1");
  HWND handle = menu.handle();
  RECT client;
  GetClientRect(handle, &client);
  // The test's own copy of the menu's layout, used to find where to click: three entries in the
  // first group and one in the second, group 0 open, as high as the client area. It has to match
  // the groups in the sample table.
  RollMenuLayout layout{{3, 1}, 0, client.bottom};
  // Presses and releases at the same point, at `y` from the top of the menu. Callers add 3 to an
  // entry's top so that the point lies inside it and not on its edge.
  auto click = [&](int y) {
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
    SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(20, y));
  };
  EXPECT_EQ(menu.currentGroup(), 0);
  EXPECT_EQ(menu.currentItem(), -1);
  click(layout.item(2).top + 3);
  click(layout.header(1).top + 3);  // opens group 1, chooses nothing
  EXPECT_EQ(menu.currentGroup(), 1);
  EXPECT_EQ(menu.currentItem(), -1);
  // The copy does not follow the menu by itself. Without this line, item(0) would still give a
  // place in the list of group 0.
  layout.openGroup = 1;
  click(layout.item(0).top + 3);
  // Three clicks, two choices: the third entry of group 0, then the first of group 1. The click on
  // the header between them adds nothing.
  EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}}));
  EXPECT_EQ(menu.currentItem(), 0);
}

// Keys go through the headers and the open group's items in the order they are drawn, stop at
// either end, open a header's group at Enter or Space and choose an item as a click does.
TEST_F(FormWindowTest, RollDownMenuKeysMoveThroughHeadersAndItemsAndChoose) {
  Window window(sampleForm());
  std::vector<std::pair<int, int>> chosen;
  window.control("卷帘式菜单1").onItemChosen = [&](int group, int item) {
    chosen.emplace_back(group, item);
  };
  ASSERT_TRUE(window.create());
  Control& menu = window.control("卷帘式菜单1");
  // Each case starts where the one before left the keyboard's entry.
  const struct {
    // Names the case in a failure message.
    const char* what;
    // Sent one after another as key presses, without their releases.
    std::vector<WPARAM> keys;
    int openGroup;
    // The choices made by this case's keys alone, as pairs of group and item.
    std::vector<std::pair<int, int>> chosen;
  } cases[] = {
      {"from 工具 two down is 二", {VK_DOWN, VK_DOWN, VK_RETURN}, 0, {{0, 1}}},
      {"Home is 工具, Up stops there", {VK_HOME, VK_UP, VK_DOWN, VK_SPACE}, 0, {{0, 0}}},
      {"End is 查询, Enter opens it", {VK_END, VK_RETURN}, 1, {}},
      {"End is now 待添加, Down stops there, Enter on the open 查询 does nothing",
       {VK_END, VK_DOWN, VK_UP, VK_RETURN},
       1,
       {}},
      {"down from 查询 is 待添加", {VK_DOWN, VK_DOWN, VK_RETURN}, 1, {{1, 0}}},
      {"past the last item of 工具 is 查询",
       {VK_HOME, VK_RETURN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
       1,
       {}},
  };
  // The window is kept from case to case and only the list of choices is emptied. In the last case
  // Home goes to 工具 and Enter opens it. Four Downs then pass 一, 二 and 三 and reach 查询, where Enter
  // opens that group and chooses nothing.
  for (const auto& c : cases) {
    chosen.clear();
    for (WPARAM key : c.keys) SendMessageW(menu.handle(), WM_KEYDOWN, key, 0);
    EXPECT_EQ(menu.currentGroup(), c.openGroup) << c.what;
    EXPECT_EQ(chosen, c.chosen) << c.what;
  }
}

TEST(RollMenuLayout, HitsHeadersAndItemsWhereTheyAreDrawn) {
  // Seven entries in open group 0, one in closed group 1, 250 high. A header takes 24 and an entry
  // 22, so the first header covers 0..23 and the last entry starts at 24 + 22 * 6 = 156 and ends
  // at 177. The closed group's header sits at the bottom, from 250 - 24 = 226 to 249.
  const RollMenuLayout layout{{7, 1}, 0, 250};
  struct Case {
    int y;
    RollMenuLayout::Hit::What what;
    // Both numbers are -1 where nothing is hit, and `item` is also -1 on a header.
    int group;
    int item;
  } cases[] = {
      {0, RollMenuLayout::Hit::Header, 0, -1},
      {23, RollMenuLayout::Hit::Header, 0, -1},
      {24, RollMenuLayout::Hit::Item, 0, 0},
      {24 + 22 * 6, RollMenuLayout::Hit::Item, 0, 6},
      {24 + 22 * 7, RollMenuLayout::Hit::Nothing, -1, -1},
      {226, RollMenuLayout::Hit::Header, 1, -1},
      {249, RollMenuLayout::Hit::Header, 1, -1},
      {250, RollMenuLayout::Hit::Nothing, -1, -1},
      {-1, RollMenuLayout::Hit::Nothing, -1, -1},
  };
  for (const Case& c : cases) {
    const auto hit = layout.hitTest(c.y);
    EXPECT_EQ(hit.what, c.what) << c.y;
    EXPECT_EQ(hit.group, c.group) << c.y;
    EXPECT_EQ(hit.item, c.item) << c.y;
  }
  // An item partly hidden under the bottom header (76..99) is not hit.
  const RollMenuLayout cramped{{7, 1}, 0, 100};
  // Entry 1 covers 46..67 and is wholly free, so y = 49 hits it.
  EXPECT_EQ(cramped.hitTest(24 + 22 + 3).what, RollMenuLayout::Hit::Item);
  // Entry 2 covers 68..89 and runs under the header at 76. Even y = 71, which lies above the
  // header, hits nothing.
  EXPECT_EQ(cramped.hitTest(24 + 44 + 3).what, RollMenuLayout::Hit::Nothing);
  EXPECT_EQ(cramped.hitTest(80).what, RollMenuLayout::Hit::Header);
}

TEST_F(FormWindowTest, FileListListsTheFolderAnewAndGivesTheSelectedName) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"varnock_列表";
  // Clears what an earlier, broken-off run may have left, since the counts below are exact.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / L"子文件夹");
  std::ofstream(folder / L"b程序.exe") << "x";
  std::ofstream(folder / L"a.txt") << "x";

  Window window(sampleForm());
  int doubleClicks = 0;
  window.control("文件框1").onDoubleClick = [&] { ++doubleClicks; };
  ASSERT_TRUE(window.create());
  Control& list = window.control("文件框1");
  // With nothing selected the name is empty.
  EXPECT_EQ(list.selectedName(), "");
  list.setFolder(fromWide(folder.wstring()));
  ASSERT_EQ(list.itemCount(), 2) << "files only, folders are not listed";
  // In order of name, although b程序.exe was written first.
  EXPECT_EQ(list.itemText(0), "a.txt");
  EXPECT_EQ(list.itemText(1), "b程序.exe");

  std::ofstream(folder / L"c新.pdf") << "x";
  EXPECT_EQ(list.itemCount(), 2) << "listed when the folder is set";
  // The folder may be given with or without a backslash at its end. Setting the same folder again
  // reads it anew, and now c新.pdf is counted.
  list.setFolder(fromWide(folder.wstring()) + "\\");
  EXPECT_EQ(list.itemCount(), 3);

  list.setSelectedIndex(1);
  EXPECT_EQ(list.selectedName(), "b程序.exe");
  HWND handle = list.handle();
  // The list box would tell its parent, the tab page's panel, about a double click. The same
  // message is sent there by hand.
  SendMessageW(GetParent(handle), WM_COMMAND, MAKEWPARAM(list.id(), LBN_DBLCLK),
               reinterpret_cast<LPARAM>(handle));
  EXPECT_EQ(doubleClicks, 1);

  std::ofstream(folder / L"d下载中.pdf.PART") << "x";
  // The second argument is an ending to leave out, compared without regard to case: ".part" also
  // drops "d下载中.pdf.PART", so 3 of the 4 files remain.
  list.setFolder(fromWide(folder.wstring()), ".part");
  EXPECT_EQ(list.itemCount(), 3) << "a name with the unlisted ending is left out";
  list.setFolder(fromWide(folder.wstring()));
  EXPECT_EQ(list.itemCount(), 4);

  // A folder that does not exist empties the list instead of leaving the old names in it.
  list.setFolder(fromWide((folder / L"没有").wstring()));
  EXPECT_EQ(list.itemCount(), 0);
  std::filesystem::remove_all(folder);
}

TEST_F(FormWindowTest, EditBoxAppendsAtTheEnd) {
  Window window(sampleForm());
  ASSERT_TRUE(window.create());
  Control& edit = window.control("编辑框2");
  SendMessageW(edit.handle(), EM_SETSEL, 0, 0);  // caret at the start
  edit.appendText("\r\n第二行");
  edit.appendText("+");
  // Both texts went to the end although the caret stood at the start, and in the order of the
  // calls.
  EXPECT_EQ(edit.text(), "第一行\r\n第二行+");
  SendMessageW(edit.handle(), EM_SETSEL, 0, 0);
  // Goes in at the caret, in contrast to appendText(). With the caret at 0 it lands before the
  // first character.
  edit.insertText("(");
  EXPECT_EQ(edit.text(), "(第一行\r\n第二行+");
}

TEST_F(FormWindowTest, DroppedFilesReachTheDropTargetAsGbkPaths) {
  Window window(sampleForm());
  std::vector<std::string> dropped;
  window.control("拖放对象1").onDropFiles = [&](const std::vector<std::string>& paths) {
    dropped = paths;
  };
  ASSERT_TRUE(window.create());
  const std::wstring files[] = {L"C:\\图纸\\一层.gcrx", L"D:\\b.txt"};
  std::wstring block;
  // The names stand one after another, each ended by a zero character, and one more zero ends the
  // list.
  for (const auto& f : files) block += f + L'\0';
  block += L'\0';
  // Builds by hand the block that the shell passes on a drop: the header, then the names. The size
  // counts the names in bytes, two to a character.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + block.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // The offset of the names from the start of the block. They follow the header directly, which is
  // also where `drop + 1` below points.
  drop->pFiles = sizeof(DROPFILES);
  // Marks the names as wide characters. Left at 0, they would be read as text in the system's code
  // page.
  drop->fWide = TRUE;
  memcpy(drop + 1, block.data(), block.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  // Sent, so the handler has run when the call returns. The block is not freed here: under the
  // shell's rules, whoever receives the message releases it.
  SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  EXPECT_EQ(dropped, (std::vector<std::string>{"C:\\图纸\\一层.gcrx", "D:\\b.txt"}));
}

TEST_F(FormWindowTest, TrayIconNotificationsBecomeActions) {
  Window window(sampleForm());
  std::vector<TrayAction> actions;
  window.onTrayAction = [&](TrayAction action) { actions.push_back(action); };
  ASSERT_TRUE(window.create());
  ASSERT_TRUE(window.addTrayIcon("Varnock", 100));
  EXPECT_TRUE(window.hasTrayIcon());
  // Has to be the same number as the window's own tray message, or none of the events below would
  // arrive.
  const UINT trayMessage = WM_APP + 1;
  // The shell takes NOTIFYICON_VERSION_4: the event in the low word, the icon in the high one.
  // It follows a right button's release with WM_CONTEXTMENU and a left one's with NIN_SELECT,
  // and sends NIN_KEYSELECT for Enter on the icon.
  const struct {
    UINT event;
    // Empty where no action is expected. The shell sends both WM_LBUTTONUP and NIN_SELECT for one
    // left click, and only the first may count, or one click would act twice. The same holds for
    // WM_RBUTTONUP and WM_CONTEXTMENU.
    std::optional<TrayAction> action;
  } events[] = {
      {WM_LBUTTONUP, TrayAction::Click},
      {NIN_SELECT, std::nullopt},
      {WM_LBUTTONDBLCLK, TrayAction::DoubleClick},
      {NIN_KEYSELECT, TrayAction::DoubleClick},
      {WM_RBUTTONUP, std::nullopt},
      {WM_CONTEXTMENU, TrayAction::Menu},
      {WM_MOUSEMOVE, std::nullopt},
  };
  for (const auto& e : events) {
    actions.clear();
    // Packs the event as the shell does: the event in the low word and 100, the id given to
    // addTrayIcon(), in the high one.
    SendMessageW(window.handle(), trayMessage, 0, MAKELPARAM(e.event, 100));
    EXPECT_EQ(actions, e.action ? std::vector<TrayAction>{*e.action} : std::vector<TrayAction>{})
        << std::hex << e.event;
  }
  window.removeTrayIcon();
  EXPECT_FALSE(window.hasTrayIcon());
}

TEST_F(FormWindowTest, WindowEventsAndShowState) {
  Window window(sampleForm());
  int made = 0, created = 0, destroyed = 0, sized = 0;
  // Each starts as the opposite of what is expected, so a handler that does not run fails the test
  // too.
  bool controlsDuringMade = false, visibleDuringMade = true, paintedBeforeCreated = false;
  window.onMade = [&] {
    ++made;
    // The controls must already have their native windows when onMade runs, so that a handler can
    // fill them before anything is seen.
    controlsDuringMade = window.control("按钮1").handle() != nullptr;
    visibleDuringMade = IsWindowVisible(window.handle()) != FALSE;
  };
  window.onCreated = [&] {
    ++created;
    // Shown, and nothing left to paint: the first paint came before this handler.
    paintedBeforeCreated =
        IsWindowVisible(window.handle()) && !GetUpdateRect(window.handle(), nullptr, FALSE);
  };
  window.onSized = [&] { ++sized; };
  window.onDestroy = [&] { ++destroyed; };
  ASSERT_TRUE(window.create());
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(controlsDuringMade);
  EXPECT_FALSE(visibleDuringMade) << "onMade comes before the window is shown";
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(paintedBeforeCreated);
  // The second call is refused and must leave the window as it is: the steps below go on using it.
  EXPECT_FALSE(window.create()) << "a window is made once";
  window.setState(WindowState::Minimised);
  EXPECT_EQ(window.state(), WindowState::Minimised);
  EXPECT_GT(sized, 0);
  window.setState(WindowState::Normal);
  EXPECT_EQ(window.state(), WindowState::Normal);
  window.moveTo(30, 40);
  EXPECT_EQ(window.left(), 30);
  EXPECT_EQ(window.top(), 40);
  window.destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(window.exists());
  // The Control object outlives its native window and then answers with a null handle.
  EXPECT_EQ(window.control("按钮1").handle(), nullptr);
}

// The smallest table, a window without controls, for tests that need only a window. Its name
// becomes part of the native class, Varnock.OnceWindow.
const Form& pendingLikeForm() {
  static const Form form{{"OnceWindow", "一次", 200, 150, Frame::Fixed, kCentred}, {}};
  return form;
}

// Carries the wanted class into the enumeration's callback and the count back out, as the callback
// has just one parameter to spare.
struct ClassCount {
  const wchar_t* name;
  int n;
};
// Returns TRUE for a match as well, so the enumeration goes on and counts every window.
BOOL CALLBACK countClass(HWND hwnd, LPARAM parameter) {
  auto* c = reinterpret_cast<ClassCount*>(parameter);
  if (className(hwnd) == c->name) ++c->n;
  return TRUE;
}

int countWindowsOfClass(const wchar_t* name) {
  ClassCount count{name, 0};
  // Visits only top-level windows of this thread, so those of other programs don't disturb the
  // count.
  EnumThreadWindows(GetCurrentThreadId(), countClass, reinterpret_cast<LPARAM>(&count));
  return count.n;
}

TEST_F(FormWindowTest, OpenOnceRestoresOrActivatesTheOpenWindow) {
  SingleWindow slot;
  int made = 0;
  // Counts how often a window is really made, which tells a reopened window from a new one.
  auto factory = [&] {
    ++made;
    return std::make_unique<Window>(pendingLikeForm());
  };
  Window* first = slot.open(factory);
  ASSERT_NE(first, nullptr);
  // The open window is given back, and the factory is not called a second time.
  EXPECT_EQ(slot.open(factory), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(countWindowsOfClass(L"Varnock.OnceWindow"), 1);

  first->setState(WindowState::Minimised);
  EXPECT_EQ(slot.open(factory), first);
  EXPECT_EQ(first->state(), WindowState::Normal) << "a minimised window is restored";

  first->destroy();
  // The slot is empty as soon as the window is destroyed, before its object has been deleted.
  EXPECT_EQ(slot.live(), nullptr);
  processPendingMessages();  // the framework deletes the closed window's object
  const test::WindowGuard second(slot.open(factory));
  ASSERT_TRUE(second);
  EXPECT_EQ(made, 2);
}

TEST_F(FormWindowTest, HotKeyIsRegisteredOnceAndReleasedWithItsWindow) {
  // Held by pointer so that the test can end this window midway and see its key come free.
  auto first = std::make_unique<Window>(sampleForm());
  std::vector<int> pressed;
  first->onHotKey = [&](int id) { pressed.push_back(id); };
  ASSERT_TRUE(first->create());
  // Gives the id that onHotKey later receives. 0 means that the key could not be registered.
  const int id = first->registerHotKey(VK_F9, 0);
  ASSERT_NE(id, 0);

  Window second(pendingLikeForm());
  ASSERT_TRUE(second.create());
  // Hot keys are registered for the whole system, so a second window can't have the same one.
  EXPECT_EQ(second.registerHotKey(VK_F9, 0), 0) << "the key is taken";

  SetForegroundWindow(first->handle());
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F9;
  // The second entry is the release of the same key. Without it the system would take F9 as still
  // held down.
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  // The system posts the hot key's message to the queue, so the handler runs only while messages
  // are pumped.
  EXPECT_TRUE(pumpUntil([&] { return !pressed.empty(); }));
  EXPECT_EQ(pressed, std::vector<int>{id});

  first.reset();  // destroying the window releases its key
  const int again = second.registerHotKey(VK_F9, 0);
  EXPECT_NE(again, 0);
  // The key was registered by hand and is given back the same way.
  second.unregisterHotKey(again);
}

}  // namespace
}  // namespace varnock::ui

namespace varnock::ui {
namespace {

// Windows deleted so far, by address: a handler can ask whether its own window was deleted
// under it without reading freed memory.
std::set<const void*> g_deletedWindows;

// Notes its own address when it is deleted, so that a test can ask about a window through a bare
// pointer. The pointer is only compared, not followed, and so it may be asked after the deletion
// too.
class CanaryWindow : public Window {
 public:
  // A new window may take the address of one deleted before.
  explicit CanaryWindow(const Form& form) : Window(form) { g_deletedWindows.erase(this); }
  // `override` shows that the base has a virtual destructor, so this one also runs when the
  // framework deletes the window through a pointer to Window.
  ~CanaryWindow() override { g_deletedWindows.insert(this); }
};

TEST_F(FormWindowTest, AWindowClosedInsideANestedPumpOutlivesTheHandlerThatRanThePump) {
  auto owned = std::make_unique<CanaryWindow>(sampleForm());
  // Kept because openWindow() takes the ownership below. After that the pointer is good for use
  // only while the window lives, and for asking g_deletedWindows.
  CanaryWindow* window = owned.get();
  bool handlerEnded = false;
  // Starts as true, so a handler that did not run fails the test.
  bool deletedUnderHandler = true;
  window->control("按钮1").onClicked = [window, &handlerEnded, &deletedUnderHandler] {
    // Closed from the hand-off queue while this handler waits in a nested message loop, as a
    // request's or a download's own loop would let happen.
    ASSERT_TRUE(runOnUiThread([window] { window->destroy(); }));
    // Runs the queued destroy() from inside the click's own dispatch. The native window goes, but
    // the object has to stay, as the two lines after this still use it.
    processPendingMessages();
    EXPECT_FALSE(window->exists());
    deletedUnderHandler = g_deletedWindows.count(window) != 0;
    handlerEnded = true;
  };
  ASSERT_NE(openWindow(std::move(owned)), nullptr);
  // Returns when the handler has ended, and with it the outermost dispatch, so the deletion can be
  // checked on the next lines.
  SendMessageW(window->control("按钮1").handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(handlerEnded);
  EXPECT_FALSE(deletedUnderHandler);
  // Deleted as soon as the outermost dispatch returned.
  EXPECT_EQ(g_deletedWindows.count(window), 1u);
}

TEST_F(FormWindowTest, AWindowClosedByItsOwnMadeOrCreatedHandlerIsDeletedOnceOpeningIsDone) {
  // Closes the window at two points of its opening: in onMade, before it is shown, and in
  // onCreated, after that.
  for (const bool inMade : {false, true}) {
    auto owned = std::make_unique<CanaryWindow>(sampleForm());
    CanaryWindow* window = owned.get();
    bool deletedUnderHandler = true;
    bool createdRan = false;
    // Destroys its window from within the window's own handler, then notes whether the object went
    // with it while the handler was still running.
    const auto close = [window, &deletedUnderHandler] {
      window->destroy();
      deletedUnderHandler = g_deletedWindows.count(window) != 0;
    };
    if (inMade) {
      window->onMade = close;
      // Watched in the first case only, where the opening must stop after onMade. In the other
      // case onCreated is the closing handler itself and this flag stays false.
      window->onCreated = [&createdRan] { createdRan = true; };
    } else {
      window->onCreated = close;
    }
    // Null tells the caller that no window is left, even when it was made and shown for a moment.
    EXPECT_EQ(openWindow(std::move(owned)), nullptr) << inMade;
    EXPECT_FALSE(deletedUnderHandler) << inMade;
    EXPECT_FALSE(createdRan) << "a window closed in onMade is not shown or created";
    EXPECT_EQ(g_deletedWindows.count(window), 1u) << inMade;
  }
}

TEST_F(FormWindowTest, WorkerResultsReachALiveWindowAndAreDroppedForAGoneOne) {
  auto owned = std::make_unique<Window>(sampleForm());
  Window* window = owned.get();
  ASSERT_NE(openWindow(std::move(owned)), nullptr);
  // The worker gets this reference and not the bare pointer, so that it can't reach a window that
  // is gone.
  const WindowRef ref = window->ref();
  ThreadHandle worker = startThread([ref] {
    // The worker only hands the change over. It is applied on the user-interface thread while that
    // pumps messages, which is why the test waits for the text after the worker has ended.
    runOnWindow<Window>(ref, [](Window& w) { w.control("标签1").setText("来自工作线程"); });
  });
  ASSERT_TRUE(worker.waitFor(5000));
  ASSERT_TRUE(pumpUntil([&] { return window->control("标签1").text() == "来自工作线程"; }));

  window->destroy();
  // The reference turns null once the window is destroyed, without being told.
  EXPECT_EQ(ref.get(), nullptr);
  bool ran = false;
  ThreadHandle late =
      startThread([ref, &ran] { runOnWindow<Window>(ref, [&ran](Window&) { ran = true; }); });
  ASSERT_TRUE(late.waitFor(5000));
  // A marker queued after the late call. Calls run in the order they were handed over, so once the
  // marker has run, the late one has had its turn. `ran` being false then means that it was
  // dropped, not that it is still waiting.
  bool drained = false;
  ASSERT_TRUE(runOnUiThread([&drained] { drained = true; }));
  ASSERT_TRUE(pumpUntil([&] { return drained; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace varnock::ui
