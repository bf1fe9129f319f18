// The real Varnock.exe used as a user uses it: the pointer clicks at the middle of what a
// control shows (and fails when something else is there), keys are real key events to the
// focused window. The main path of every window, by pointer and by keyboard.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/amount_form.h"
#include "forms/atlas_downloader_form.h"
#include "forms/formula_form.h"
#include "forms/launcher_form.h"
#include "forms/mark_transfer_form.h"
#include "forms/notepad_form.h"
#include "forms/pick_box_form.h"
#include "forms/thanks_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

// The buffer starts zeroed, so a lookup that writes nothing gives an empty path.
// SHGFP_TYPE_CURRENT asks where the folder is now, not where it is by default, so a redirected
// desktop is followed.
fs::path shellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Gives an empty string when the clipboard cannot be opened, as while another process holds it, or
// when it has no Unicode text. The tests call it inside waitUntil, so such a moment only costs
// another try. The handle belongs to the clipboard: the text is copied out before CloseClipboard
// and the handle is not freed.
std::wstring clipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Runs before a copy is made, so that text left from an earlier copy cannot satisfy the wait that
// follows.
void emptyClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

// Serves check boxes and radio buttons alike. BM_GETCHECK carries no pointer, so it can be sent to
// a control of another process as it is.
bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class ReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The folder carries the test's name, as in reach_AmountByKeysAlone, so files one test adds or
    // downloads do not show up in the lists of another.
    folder_ = makeProgramFolder(windowsPath(E2E_WORK_DIR) + L"\\reach_" + toWide(name),
                                windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
    // An empty string means success; otherwise the text tells what failed. A fatal failure here
    // keeps the test body from running without a program.
    ASSERT_EQ(session_.start(folder_), "");
  }

  HWND bar(const char* name) const {
    return findControl(session_.toolbar, forms::toolbarForm(), name);
  }

  // Opens a window from the toolbar's menu by the pointer; it has the keyboard focus then.
  HWND openFromMenu(int group, int item, const ui::Form& form) {
    // These are EXPECTs because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a window. The caller has to assert that the result is not null before
    // using it.
    EXPECT_EQ(chooseRollMenuItem(bar("卷帘式菜单1"), group, item), "");
    HWND window = session_.program->waitForWindow(form.window.key);
    EXPECT_NE(window, nullptr) << form.window.key;
    if (window) {
      // Both waits matter to what follows: clicks are aimed at screen positions, and keys go to
      // whichever window is in the foreground.
      EXPECT_TRUE(waitUntilShownInPlace(window));
      EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }))
          << form.window.key << " is not the active window";
    }
    // The menu click leaves the pointer over the toolbar; it is parked far below it.
    moveMouse(5, 900);
    return window;
  }

  // Polls, because a window goes some time after the key that closes it. The count is by the
  // form's window key, so it is zero only when no window of that kind is left.
  bool closed(const ui::Form& form) {
    return waitUntil([&] { return session_.program->countWindows(form.window.key) == 0; });
  }

  // Members are destroyed in reverse order, so session_ has to stay below folder_: the session
  // then ends while the folder's data still exists.
  ProgramFolder folder_;
  ProgramOnToolbar session_;
};

// The check every click of these tests makes: a control covered by another window is not
// clicked, and the click lands nowhere.
TEST_F(ReachTest, AControlCoveredByAnotherWindowIsNotClicked) {
  HWND tips = bar("按钮5");
  const RECT r = screenRect(tips);
  // A window that takes the pointer (a static control would let it through).
  WNDCLASSW coverClass{};
  coverClass.lpfnWndProc = DefWindowProcW;
  coverClass.hInstance = GetModuleHandleW(nullptr);
  coverClass.lpszClassName = L"ReachTestCover";
  RegisterClassW(&coverClass);
  // The cover reaches 4 pixels past the button on every side: a button 40 wide gets a cover 48
  // wide that starts 4 to its left. It is topmost because the toolbar is topmost too and would
  // otherwise stay above it.
  HWND cover =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ReachTestCover", L"",
                      WS_POPUP | WS_VISIBLE, r.left - 4, r.top - 4, r.right - r.left + 8,
                      r.bottom - r.top + 8, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(cover, nullptr);
  ASSERT_TRUE(waitUntilShownInPlace(cover));
  // Any text returned is the reason for not clicking. The next check proves that the page did not
  // change either.
  EXPECT_NE(clickControl(tips), "");
  EXPECT_FALSE(IsWindowVisible(bar("按钮1"))) << "the tips page did not come";
  DestroyWindow(cover);
  // X takes the cover away a moment after Win32 does.
  EXPECT_TRUE(
      waitUntil([&] { return clickControl(tips).empty() && IsWindowVisible(bar("按钮1")); }));
}

TEST_F(ReachTest, PageButtonsThanksAndItsSpeakerByPointer) {
  // Pairs each page button with a control that is visible only on its page. The 按钮2 row comes
  // after the others, so the menu page really has to be brought back.
  struct {
    const char* button;
    const char* shows;
  } pages[] = {
      {"按钮3", "文件框1"}, {"按钮4", "文件框2"}, {"按钮5", "按钮1"}, {"按钮2", "卷帘式菜单1"}};
  for (const auto& page : pages) {
    ASSERT_EQ(clickControl(bar(page.button)), "") << page.button;
    // A handler that waits on the window system answers other calls meanwhile: what a click
    // does is looked for until it shows.
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(bar(page.shows)) != 0; })) << page.button;
  }
  // The last of 31 atlases is scrolled to with the list's own arrow, and shows whole.
  for (int i = 0; i < 30; ++i) {
    // The names run from 图集100.pdf to 图集129.pdf. With the atlas already in the folder that makes
    // 31 entries, so the last has index 30.
    writeFileBytes(fs::path(folder_.root) / L"TJ" / (L"图集" + std::to_wstring(100 + i) + L".pdf"),
                   "%PDF");
  }
  // The page is chosen again because the list is filled when its page is chosen, and the files
  // were written after that.
  ASSERT_EQ(clickControl(bar("按钮4")), "");
  HWND atlases = bar("文件框2");
  ASSERT_TRUE(waitUntil([&] { return listBoxItems(atlases).size() == 31u; }));
  const RECT outer = screenRect(atlases);
  // Aims at the middle of the arrow, 2 pixels inward for the border. With a right edge at 500 and
  // a scroll bar 16 wide, x is 500 - 8 - 2 = 490.
  POINT downArrow{outer.right - GetSystemMetrics(SM_CXVSCROLL) / 2 - 2,
                  outer.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2 - 2};
  // clickControlAt takes client coordinates. The scroll bar is outside the client area, so this
  // point lies beyond the client rectangle on purpose.
  ScreenToClient(atlases, &downArrow);
  // One click scrolls one line, so 31 are enough however few entries fit; clicks past the end
  // change nothing.
  for (int i = 0; i < 31; ++i) ASSERT_EQ(clickControlAt(atlases, downArrow), "");
  RECT last{};
  RECT client;
  GetClientRect(atlases, &client);
  EXPECT_TRUE(waitUntil([&] {
    // Windows carries the rectangle of this list box message across processes, so a local RECT
    // works. In a client area 200 high an entry at 184 to 200 passes, while one at 190 to 206 is
    // cut off and fails.
    SendMessageW(atlases, LB_GETITEMRECT, 30, reinterpret_cast<LPARAM>(&last));
    return last.top >= 0 && last.bottom <= client.bottom;
  })) << last.top
      << " " << last.bottom;
  EXPECT_EQ(clickControlAt(atlases, POINT{40, (last.top + last.bottom) / 2}), "");
  EXPECT_TRUE(waitUntil([&] { return SendMessageW(atlases, LB_GETCURSEL, 0, 0) == 30; }))
      << SendMessageW(atlases, LB_GETCURSEL, 0, 0);

  ASSERT_EQ(clickControl(bar("按钮5")), "");
  ASSERT_EQ(clickControl(bar("按钮1")), "");
  HWND thanks = session_.program->waitForWindow("ThanksWindow");
  ASSERT_NE(thanks, nullptr);
  ASSERT_TRUE(waitUntilShownInPlace(thanks));
  auto in = [&](const char* name) { return findControl(thanks, forms::thanksForm(), name); };
  HWND list = in("超级列表框_鸣谢");
  ASSERT_TRUE(waitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 3; }));
  // Row 1 is asked for only once all three rows are there. Pointers in list view messages are not
  // carried across processes, unlike those of list box messages, hence the process id.
  const RECT row = listViewRowRect(list, session_.program->id(), 1);
  EXPECT_EQ(clickControlAt(list, POINT{row.left + 30, (row.top + row.bottom) / 2}), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框1")) == "感谢作者"; })) << text(in("编辑框1"));

  // The two pictures replace each other at each click. The wait for both states comes before the
  // second click, which needs 图片框2 to be the one showing.
  ASSERT_EQ(clickControl(in("图片框1")), "");
  EXPECT_TRUE(
      waitUntil([&] { return IsWindowVisible(in("图片框2")) && !IsWindowVisible(in("图片框1")); }));
  ASSERT_EQ(clickControl(in("图片框2")), "");
  EXPECT_TRUE(
      waitUntil([&] { return IsWindowVisible(in("图片框1")) && !IsWindowVisible(in("图片框2")); }));

  pressKey(VK_ESCAPE);
  EXPECT_TRUE(waitUntil([&] { return session_.program->countWindows("ThanksWindow") == 0; }));
}

TEST_F(ReachTest, AmountByKeysAlone) {
  const ui::Form& form = forms::amountForm();
  HWND window = openFromMenu(forms::kToolGroup, 5, form);
  ASSERT_NE(window, nullptr);
  auto in = [&](const char* name) { return findControl(window, form, name); };
  // There is one name for each press of Tab, and the fourth press comes round to the first stop,
  // so the ring has exactly three. Shift+Tab from there must step back to 按钮1.
  EXPECT_EQ(tabThrough(window, form, 4),
            (std::vector<std::string>{"编辑框1", "编辑框2", "按钮1", "编辑框1"}));
  EXPECT_EQ(tabThrough(window, form, 1, true), std::vector<std::string>{"按钮1"});
  // Returns from 按钮1 to 编辑框1, where the typed amount has to go.
  pressKey(VK_TAB);
  typeText(L"1234.56");
  // 1234.56 reads as 1234 元, 5 角 and 6 分. The wait also ensures that Enter copies the finished
  // text and not that of a half-typed amount.
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框2")) == "壹仟贰佰叁拾肆元伍角陆分"; }));
  emptyClipboard();
  pressKey(VK_RETURN);  // the default button: 复制
  EXPECT_TRUE(waitUntil([] { return clipboardText() == L"壹仟贰佰叁拾肆元伍角陆分"; }));
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(closed(form));
}

TEST_F(ReachTest, FormulaInTabOrderByPointerAndEnter) {
  const ui::Form& form = forms::formulaForm();
  HWND window = openFromMenu(forms::kToolGroup, 6, form);
  ASSERT_NE(window, nullptr);
  auto in = [&](const char* name) { return findControl(window, form, name); };
  // Row by row; 转换 is left out while it is disabled.
  const std::vector<std::string> order{"单选框1", "单选框2", "选择框1", "编辑框1", "选择框2",
                                       "编辑框2", "选择框3", "编辑框3", "选择框4", "编辑框4",
                                       "选择框5", "编辑框5", "选择框6", "编辑框6", "编辑框7",
                                       "按钮2",   "按钮4",   "编辑框8", "按钮3",   "单选框1"};
  // Twenty presses give 19 different stops and then 单选框1 again, which proves the ring closes. Two
  // steps back from there are 按钮3 and 编辑框8.
  EXPECT_EQ(tabThrough(window, form, static_cast<int>(order.size())), order);
  EXPECT_EQ(tabThrough(window, form, 2, true), (std::vector<std::string>{"按钮3", "编辑框8"}));

  ASSERT_EQ(clickControl(in("选择框1")), "");  // edit mode: its token goes into the template
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框7")) == "{参数一}"; })) << text(in("编辑框7"));
  ASSERT_EQ(clickControl(in("单选框2")), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("透明标签_状态")) == "转换模式！"; }))
      << text(in("透明标签_状态"));
  ASSERT_TRUE(IsWindowEnabled(in("按钮1")));
  ASSERT_EQ(clickControl(in("编辑框1")), "");
  typeText(L"3");
  // The digit must have arrived before the conversion is asked for. The template is just {参数一}, so
  // the result is the parameter itself: 3 now, 35 later.
  ASSERT_TRUE(waitUntil([&] { return text(in("编辑框1")) == "3"; }));
  ASSERT_EQ(clickControl(in("按钮1")), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框8")) == "3"; })) << text(in("编辑框8"));
  ASSERT_EQ(clickControl(in("编辑框1")), "");
  // A click sets the caret where it lands, so End moves it behind the 3; otherwise the 5 could go
  // in front and give 53.
  pressKey(VK_END);
  typeText(L"5");
  pressKey(VK_RETURN);  // the default button: 转换
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框8")) == "35"; }));
  emptyClipboard();
  ASSERT_EQ(clickControl(in("按钮3")), "");
  EXPECT_TRUE(waitUntil([] { return clipboardText() == L"35"; }));
  EXPECT_TRUE(waitUntil([&] { return text(in("透明标签_状态")) == "复制成功!"; }))
      << text(in("透明标签_状态"));

  // 打开 shows its dialog; Escape there cancels it and changes nothing.
  ASSERT_EQ(clickControl(in("按钮2")), "");
  // #32770 is the system's dialog class. The condition stores the handle as it searches, so the
  // steps below can wait for this very dialog to take the keyboard and then to go.
  HWND dialog = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (dialog = FindWindowW(L"#32770", nullptr)) && IsWindowVisible(dialog); },
      10000));
  // Sent too early, Escape would reach the formula window and close it instead of the dialog.
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == dialog; }));
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10000));
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框7")) == "{参数一}"; })) << text(in("编辑框7"));
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(closed(form));
}

TEST_F(ReachTest, PickBoxButtonsAndChoicesByPointer) {
  const ui::Form& form = forms::pickBoxForm();
  HWND window = openFromMenu(forms::kToolGroup, 2, form);
  ASSERT_NE(window, nullptr);
  auto in = [&](const char* name) { return findControl(window, form, name); };
  ASSERT_EQ(clickControl(in("按钮1")), "");
  ASSERT_EQ(clickControl(in("按钮2")), "");
  // 按钮1 adds round brackets and the chosen operator, 按钮2 adds square brackets alone: "()+" and
  // then "[]". With the second operator chosen, another click on 按钮1 adds "()-".
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框1")) == "()+[]"; })) << text(in("编辑框1"));
  // The operator from the drop-down list, by pointer and arrow key.
  ASSERT_EQ(clickControl(in("组合框1")), "");
  // The click has opened the list. Down moves from entry 0 to entry 1, and Enter takes it and
  // closes the list.
  pressKey(VK_DOWN);
  pressKey(VK_RETURN);
  EXPECT_TRUE(waitUntil([&] { return SendMessageW(in("组合框1"), CB_GETCURSEL, 0, 0) == 1; }))
      << SendMessageW(in("组合框1"), CB_GETCURSEL, 0, 0);
  ASSERT_EQ(clickControl(in("按钮1")), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框1")) == "()+[]()-"; })) << text(in("编辑框1"));
  emptyClipboard();
  ASSERT_EQ(clickControl(in("按钮3")), "");
  EXPECT_TRUE(waitUntil([] { return clipboardText() == L"()+[]()-"; }));

  // The box starts checked, so the first click has to clear it.
  ASSERT_EQ(clickControl(in("选择框1")), "");
  EXPECT_TRUE(waitUntil([&] { return !checked(in("选择框1")); }));
  ASSERT_EQ(clickControl(in("单选框2")), "");
  EXPECT_TRUE(waitUntil([&] { return checked(in("单选框2")) && !checked(in("单选框1")); }));
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(closed(form));
}

TEST_F(ReachTest, NotepadWritesByPointerKeepsItsNotesAtEscapeAndClosesAtAltF4) {
  const ui::Form& form = forms::notepadForm();
  HWND window = openFromMenu(forms::kToolGroup, 1, form);
  ASSERT_NE(window, nullptr);
  auto in = [&](const char* name) { return findControl(window, form, name); };
  ASSERT_EQ(clickControl(in("编辑框1")), "");
  typeText(L"梁 3.6");
  pressKey(VK_RETURN);
  typeText(L"第二行");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框1")) == "梁 3.6\r\n第二行"; }))
      << "Enter makes a new line in the notes";
  // Reads the style anew at each call, so it can be polled. The window starts topmost: the first
  // click on the box takes that away and the second gives it back.
  auto topmost = [&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_EQ(clickControl(in("选择框1")), "");
  EXPECT_TRUE(waitUntil([&] { return !topmost(); }));
  ASSERT_EQ(clickControl(in("选择框1")), "");
  EXPECT_TRUE(waitUntil(topmost));

  const fs::path desktop = shellFolder(CSIDL_DESKTOPDIRECTORY);
  // Finds notes by their exact bytes, not by name, so other text files on the desktop are neither
  // counted nor deleted. If the folder cannot be read, the error code keeps the iterator from
  // throwing and the result is empty.
  auto notes = [&] {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(desktop, ignored)) {
      if (entry.path().extension() == L".txt" && readFileBytes(entry.path()) == "梁 3.6\r\n第二行")
        found.push_back(entry.path());
    }
    return found;
  };
  // Clears what an earlier run left, so that a count of 1 means the click wrote the file. The
  // vector is complete before the first removal, so no folder is being walked while its files go.
  for (const fs::path& old : notes()) fs::remove(old);
  ASSERT_EQ(clickControl(in("按钮1")), "");
  EXPECT_TRUE(waitUntil([&] { return notes().size() == 1; }));
  // A stray Escape while writing keeps the notes; Alt+F4 closes as asked.
  ASSERT_EQ(clickControl(in("编辑框1")), "");
  pressKey(VK_ESCAPE);
  // That a window stays can only be seen over time, so this wait is meant to run out; it has its
  // own limit to keep that short.
  EXPECT_FALSE(
      waitUntil([&] { return session_.program->countWindows(form.window.key) == 0; }, 1000));
  EXPECT_EQ(text(in("编辑框1")), "梁 3.6\r\n第二行");
  pressKey(VK_F4, {VK_MENU});
  EXPECT_TRUE(closed(form));
}

TEST_F(ReachTest, MarkTransferExportsAtADoubleClickAndAtEnter) {
  const fs::path marks = shellFolder(CSIDL_PERSONAL) / L"CADReader";
  fs::create_directories(marks);
  // The file is put there before the window opens, so that it is among the entries the window
  // lists.
  writeFileBytes(marks / L"plan.gcrx", "marks");
  const fs::path exported = shellFolder(CSIDL_DESKTOPDIRECTORY) / L"plan.gcrx";
  std::error_code ignored;
  // An export left from an earlier run would satisfy the wait below. The error code makes a
  // missing file no failure.
  fs::remove(exported, ignored);

  const ui::Form& form = forms::markTransferForm();
  HWND window = openFromMenu(forms::kToolGroup, 0, form);
  ASSERT_NE(window, nullptr);
  HWND list = findControl(window, form, "文件框1");
  // Starting from -1 searches the whole list. The entry is looked up by name because the folder
  // may hold others; not found is LB_ERR, which is negative.
  const int entry = static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(L"plan.gcrx")));
  ASSERT_GE(entry, 0);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&item));
  ASSERT_EQ(clickControlAt(list, POINT{30, (item.top + item.bottom) / 2}, true), "");
  EXPECT_TRUE(waitUntil([&] { return readFileBytes(exported) == "marks"; }));

  // Removing the first export makes the next wait prove that Enter wrote the file again. The
  // double-click has left the entry selected.
  fs::remove(exported, ignored);
  pressKey(VK_RETURN);  // the selected entry, as a double-click
  EXPECT_TRUE(waitUntil([&] { return readFileBytes(exported) == "marks"; }));
  pressKey(VK_ESCAPE);
  EXPECT_TRUE(closed(form));
}

TEST_F(ReachTest, AtlasSearchesAtEnterDownloadsAtADoubleClickAndAsksBeforeEscapeCloses) {
  const ui::Form& form = forms::atlasDownloaderForm();
  HWND window = openFromMenu(forms::kToolGroup, 3, form);
  ASSERT_NE(window, nullptr);
  auto in = [&](const char* name) { return findControl(window, form, name); };
  ASSERT_EQ(clickControl(in("编辑框_搜索")), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框_搜索")).empty(); }))
      << "the placeholder goes when the box is entered";
  typeText(L"16G101-2");
  pressKey(VK_RETURN);  // the default button: 搜索
  HWND list = in("超级列表框_搜索");
  ASSERT_TRUE(waitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }, 20000));

  // Row 0 has to be the searched atlas itself, since the file expected below is named
  // 16G101-2.pdf.
  const RECT row = listViewRowRect(list, session_.program->id(), 0);
  ASSERT_EQ(clickControlAt(list, POINT{row.left + 60, (row.top + row.bottom) / 2}, true), "");
  EXPECT_TRUE(waitUntil([&] { return text(in("编辑框4")) == "100%"; }, 30000))
      << text(in("编辑框4"));
  // Checked once, without a wait: when the progress reads 100% the file must already be in place
  // under its final name.
  EXPECT_TRUE(fs::exists(fs::path(folder_.root) / L"TJ" / L"16G101-2.pdf"));

  // Escape asks as the close box does: Escape in the question keeps the window, Enter (OK)
  // closes it.
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }))
      << "the active window is " << text(GetForegroundWindow());
  pressKey(VK_ESCAPE);
  HWND box = waitForMessageBox(session_.program->id(), L"提示：");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == box; }));
  pressKey(VK_ESCAPE);
  // The first question must be gone before Escape is pressed again, or the second search could
  // find the old box.
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(session_.program->countWindows(form.window.key), 1);
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }));
  pressKey(VK_ESCAPE);
  box = waitForMessageBox(session_.program->id(), L"提示：");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == box; }));
  pressKey(VK_RETURN);
  EXPECT_TRUE(closed(form));
}

}  // namespace
}  // namespace varnock::e2e
