// Message boxes, clipboard, threads, hand-off to the user-interface thread, exit routines.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/wide.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/framework.h"
#include "platform/ui/message_box.h"
#include "tests/platform/ui/real_mouse.h"
#include "tests/e2e/harness.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock::ui {
namespace {

// Tries the desktop helpers against the real Windows objects they drive: message boxes, file
// dialogs, the clipboard, the message queue, the keyboard and the pointer. A modal box holds the
// thread that shows it, so those tests first start a helper thread, which finds the box from
// outside, answers it and records what it saw in a variable of the test. The test joins the helper
// before it reads that record. Calls handed to the user-interface thread and typed keys arrive
// through the message queue, so there the test pumps messages in a loop with a limit.
class DesktopServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(initFramework()); }
};

// Clicks a button of this process's message box titled `title` once it shows; records whether
// the click closed it. A box that never comes, or that the click missed, ends the test program,
// which would otherwise wait on it for ever.
std::thread pressWhenShown(std::wstring title, int buttonId, std::atomic<bool>& found) {
  // The title and the button id are copied because the thread may outlive this call. `found` is a
  // reference, so the caller must keep it alive until it has joined the thread.
  return std::thread([title, buttonId, &found] {
    HWND box = e2e::waitForMessageBox(GetCurrentProcessId(), title.c_str(), 10000);
    if (box && e2e::clickMessageBoxButton(box, buttonId)) {
      found = true;
      return;
    }
    std::fprintf(stderr, "watchdog: a message box was %s\n",
                 box ? "not closed by a click on its button" : "not shown");
    std::fflush(stderr);
    // The test's thread is still inside the modal call here and can't be made to return, so the
    // whole process ends, with exit code 3.
    ExitProcess(3);
  });
}

TEST_F(DesktopServicesTest, MessageBoxNumbersTheAnswers) {
  struct Case {
    MessageButtons buttons;
    int pressed;
    int answer;
  } cases[] = {
      {MessageButtons::Ok, IDOK, kAnswerOk},
      {MessageButtons::OkCancel, IDCANCEL, kAnswerCancel},
      {MessageButtons::AbortRetryIgnore, IDABORT, kAnswerAbort},
      {MessageButtons::AbortRetryIgnore, IDRETRY, kAnswerRetry},
      {MessageButtons::AbortRetryIgnore, IDIGNORE, kAnswerIgnore},
      {MessageButtons::YesNo, IDYES, kAnswerYes},
      {MessageButtons::YesNo, IDNO, kAnswerNo},
  };
  // The cases share one title, so each box has to be gone before the next helper starts looking.
  // The join in each round keeps that order.
  for (const Case& c : cases) {
    std::atomic<bool> found{false};
    // Started before messageBox(), which returns only once somebody has answered the box.
    std::thread presser = pressWhenShown(L"新版本：1.2", c.pressed, found);
    MessageOptions options;
    options.title = "新版本：1.2";
    options.buttons = c.buttons;
    const int answer = messageBox("有新的版本！是否更新？", options);
    // Joined before `found` is read and goes out of scope. Destroying a thread that is still
    // joinable would end the program.
    presser.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(answer, c.answer) << c.pressed;
  }
}

TEST_F(DesktopServicesTest, MessageBoxWithoutTitleIsTitledInformation) {
  std::atomic<bool> found{false};
  // The helper searches by the default title, so a box with another title ends in the watchdog and
  // not in a failed expectation.
  std::thread presser = pressWhenShown(L"信息：", IDOK, found);
  EXPECT_EQ(messageBox("未连接网络或网络不稳定，即将关闭！"), kAnswerOk);
  presser.join();
  EXPECT_TRUE(found);
}

// What the presser thread saw of a message box.
struct BoxSeen {
  int width = 0;         // outer width
  int titleWidth = 0;    // the title's text in the title bar's font
  int buttonsLeft = 0;   // room left of the leftmost button, client coordinates
  int buttonsRight = 0;  // room right of the rightmost one
  bool clicked = false;
};

// Measures the box's title in pixels with the caption font from the system's metrics, because a
// fresh device context of the box has a different font selected. Titles are read up to 255
// characters.
int titleTextWidth(HWND box) {
  wchar_t title[256];
  const int length = GetWindowTextW(box, title, 256);
  NONCLIENTMETRICSW metrics{};
  // The system checks this size to tell which form of the structure it is to fill, so it is set
  // before the call.
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, title, length, &size);
  // The old font goes back in before the new one is deleted, as GDI does not free an object that
  // is still selected.
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  DeleteObject(font);
  return size.cx;
}

// The pause gives each event time to reach the window before the next one is sent.
void sendMouse(DWORD flags, int x, int y) {
  realinput::sendMouseAt(flags, x, y);
  Sleep(50);
}

// Once the box titled `title` shows, measures it and clicks its button `buttonId` at the
// button's middle with the real mouse.
std::thread measureAndClick(std::wstring title, int buttonId, BoxSeen& seen) {
  return std::thread([title, buttonId, &seen] {
    HWND box = nullptr;
    // Up to 400 rounds of 10 ms, about four seconds. A box can be found before it is visible, and
    // then it has no settled place to measure or click yet.
    for (int i = 0; i < 400 && !(box && IsWindowVisible(box)); ++i) {
      box = FindWindowW(L"#32770", title.c_str());
      Sleep(10);
    }
    if (!box) return;
    RECT outer;
    RECT client;
    GetWindowRect(box, &outer);
    GetClientRect(box, &client);
    seen.width = outer.right - outer.left;
    seen.titleWidth = titleTextWidth(box);
    // Both start at the opposite edge, so the first button replaces them. In a client area 300
    // wide with buttons at 60..140 and 160..240, `left` ends at 60 and `right` at 240, which
    // leaves 60 on either side.
    int left = client.right;
    int right = 0;
    for (int id : {IDYES, IDNO}) {
      RECT place;
      GetWindowRect(GetDlgItem(box, id), &place);
      // Passing two points converts both corners of the rectangle from screen to client
      // coordinates.
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
      left = std::min<int>(left, place.left);
      right = std::max<int>(right, place.right);
    }
    seen.buttonsLeft = left;
    seen.buttonsRight = client.right - right;
    HWND button = GetDlgItem(box, buttonId);
    RECT place;
    GetWindowRect(button, &place);
    const POINT middle = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    // Waits up to two seconds until the button is the window at that point, as a click sent
    // earlier would land on whatever covers it.
    for (int i = 0; i < 200 && WindowFromPoint(middle) != button; ++i) Sleep(10);
    // The pointer moves there first, then the press and the release follow as separate events.
    sendMouse(0, middle.x, middle.y);
    sendMouse(MOUSEEVENTF_LEFTDOWN, middle.x, middle.y);
    sendMouse(MOUSEEVENTF_LEFTUP, middle.x, middle.y);
    // Says only that the click was sent. Whether the box took it shows in the answer that
    // messageBox() returns. The structure has no lock, so the test reads it after the join.
    seen.clicked = true;
  });
}

// The system sizes a box by its text and buttons: a longer title is given the width it needs
// beside the title bar's buttons, and the buttons stay in the middle, where a click answers.
TEST_F(DesktopServicesTest, AMessageBoxIsAsWideAsItsTitle) {
  const std::string title = "新版本：1.2（修正了计算器的四舍五入和图集下载的续传）";
  BoxSeen seen;
  std::thread presser = measureAndClick(toWide(title), IDNO, seen);
  MessageOptions options;
  options.title = title;
  options.buttons = MessageButtons::YesNo;
  const int answer = messageBox("是否更新？", options);
  presser.join();
  ASSERT_TRUE(seen.clicked);
  EXPECT_EQ(answer, kAnswerNo);
  // Three times the width of a caption button is set aside for the title bar's own buttons.
  EXPECT_GE(seen.width, seen.titleWidth + 3 * GetSystemMetrics(SM_CXSIZE))
      << "title " << seen.titleWidth << " in a box of " << seen.width;
  // Two pixels of slack allow for an odd remainder when the buttons are centred.
  EXPECT_LE(std::abs(seen.buttonsLeft - seen.buttonsRight), 2)
      << seen.buttonsLeft << " left of the buttons, " << seen.buttonsRight << " right";
}

TEST_F(DesktopServicesTest, ClipboardRoundTripsGbkText) {
  const std::string texts[] = {"工程量 12.35㎡", "A|B", "第一行\r\n第二行", "1234"};
  for (const std::string& text : texts) {
    ASSERT_TRUE(setClipboardText(text));
    EXPECT_EQ(clipboardText(), text);
  }
  // Another program reads it as Unicode text.
  ASSERT_TRUE(setClipboardText("长度"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle belongs to the clipboard, so it is locked and unlocked here but not freed.
  const auto* wide = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(wide), L"长度");
  GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
  // Closed before the helpers are used again, so that they find the clipboard free.
  CloseClipboard();

  ASSERT_TRUE(emptyClipboard());
  EXPECT_EQ(clipboardText(), "");
  // An empty text and an emptied clipboard read back alike, as "".
  ASSERT_TRUE(setClipboardText(""));
  EXPECT_EQ(clipboardText(), "");
}

TEST_F(DesktopServicesTest, WorkersHandCallsToTheUiThreadInOrder) {
  const DWORD uiThread = GetCurrentThreadId();
  std::vector<int> order;
  std::vector<DWORD> threads;
  ThreadHandle worker = startThread([&] {
    for (int i = 0; i < 5; ++i) {
      // `i` is copied because the call runs later, when the loop has moved on. The vectors are
      // shared without a lock, which holds as long as the calls run on the one thread that also
      // reads them.
      runOnUiThread([&, i] {
        order.push_back(i);
        threads.push_back(GetCurrentThreadId());
      });
    }
  });
  ASSERT_TRUE(worker.valid());
  ASSERT_TRUE(worker.waitFor(3000));
  // The calls run while this thread pumps its queue. The loop ends as soon as all five have run,
  // or after 100 rounds of 5 ms.
  for (int i = 0; i < 100 && order.size() < 5; ++i) {
    processPendingMessages();
    Sleep(5);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (DWORD id : threads) EXPECT_EQ(id, uiThread);
}

// The routines take no argument that could carry a test's local variable, so their record lives at
// namespace scope.
std::vector<int> g_ran;
void firstRoutine() { g_ran.push_back(1); }
void secondRoutine() { g_ran.push_back(2); }

TEST_F(DesktopServicesTest, ExitRoutinesRunOnceInRegistrationOrder) {
  registerExitRoutine(firstRoutine);
  registerExitRoutine(secondRoutine);
  // A routine registered twice keeps its first place and runs once: the record is 1, 2 and not 1,
  // 2, 1.
  registerExitRoutine(firstRoutine);
  runExitRoutines();
  // The second run must add nothing to the record.
  runExitRoutines();
  EXPECT_EQ(g_ran, (std::vector<int>{1, 2}));
}

// Called by EnumWindows for one window after another: TRUE goes on, FALSE stops at the first
// match. #32770 is the system's class for dialogs. The process check keeps the test from answering
// another program's dialog.
BOOL CALLBACK matchOwnDialog(HWND hwnd, LPARAM result) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (owner != GetCurrentProcessId() || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(hwnd))
    return TRUE;
  *reinterpret_cast<HWND*>(result) = hwnd;
  return FALSE;
}

// The shown dialog of this process, null when none.
HWND ownDialog() {
  HWND found = nullptr;
  EnumWindows(matchOwnDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Answers the first file dialog of this process that shows: types `name` into its file name box
// and presses OK, or presses Cancel when name is empty.
std::thread answerFileDialog(std::wstring name, std::atomic<bool>& found) {
  return std::thread([name, &found] {
    // Looks for about five seconds, 500 rounds of 10 ms.
    for (int i = 0; i < 500; ++i) {
      HWND dialog = ownDialog();
      if (dialog) {
        found = true;
        // The dialog can be visible before its controls are ready to take a text, hence the pause.
        Sleep(200);
        if (!name.empty()) {
          HWND box = GetDlgItem(dialog, 0x47C);  // the file name combo box (cmb13)
          // Falls back to control 0x480 when the dialog has no such combo box. The text is sent,
          // not posted, so it is in place before the OK below is handled.
          SendMessageW(box ? box : GetDlgItem(dialog, 0x480), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(name.c_str()));
        }
        // Posted, so this thread does not wait while the dialog closes.
        PostMessageW(dialog, WM_COMMAND, name.empty() ? IDCANCEL : IDOK, 0);
        return;
      }
      Sleep(10);
    }
  });
}

TEST_F(DesktopServicesTest, FileDialogsGiveTheConfirmedFullPath) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"varnock_对话框";
  std::filesystem::create_directories(folder);
  // The file has to exist, as the dialog is opened with kFileMustExist.
  const std::filesystem::path file = folder / L"模板.txt";
  std::ofstream(file) << "x";

  std::atomic<bool> found{false};
  std::thread answer = answerFileDialog(file.wstring(), found);
  const FileDialogResult opened =
      showOpenFileDialog(nullptr, "文本文档（*txt）|*txt", "",
                         kFileMustExist | kPathMustExist | kHideReadOnly | kKeepCurrentFolder);
  answer.join();
  EXPECT_TRUE(found);
  EXPECT_TRUE(opened.confirmed);
  EXPECT_EQ(opened.path, fromWide(file.wstring()));

  found = false;
  // Assigning to `answer` is allowed because the first thread was joined. Over a thread that is
  // still joinable it would end the program.
  answer = answerFileDialog(L"", found);
  const FileDialogResult cancelled =
      showSaveFileDialog(nullptr, "文本文档（*txt）|*txt", "2024年3月5日9时7分12秒",
                         kPromptOverwrite | kPathMustExist | kHideReadOnly);
  answer.join();
  EXPECT_TRUE(found);
  EXPECT_FALSE(cancelled.confirmed);
  // A cancelled dialog gives an empty path, although a name was proposed to it.
  EXPECT_EQ(cancelled.path, "");
  std::error_code ignored;
  // The overload with an error code does not throw when the folder can't be removed.
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(DesktopServicesTest, KeyChordTypesIntoTheFocusedWindow) {
  const test::UniqueWindow window(CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 100, 100,
                                                  200, 30, nullptr, nullptr,
                                                  GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(window);
  HWND edit = window.get();
  // Typed keys go to the focused window of the foreground thread, so the edit box needs both
  // before the first chord.
  SetForegroundWindow(edit);
  SetFocus(edit);
  ASSERT_TRUE(sendKeyChord({VK_SHIFT, 'V'}));
  // The lower-case "n" shows that the chord before let go of Shift again.
  ASSERT_TRUE(sendKeyChord({'N'}));
  for (int i = 0; i < 100 && GetWindowTextLengthW(edit) < 2; ++i) {
    processPendingMessages();
    Sleep(10);
  }
  wchar_t text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_STREQ(text, L"Vn");
}

TEST_F(DesktopServicesTest, ScreenAndPointer) {
  EXPECT_EQ(screenWidth(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GT(screenHeight(), 0);
  // The system sets the pointer and the helper reads it, so the two are checked against each
  // other.
  SetCursorPos(123, 45);
  const ScreenPoint at = cursorPosition();
  EXPECT_EQ(at.x, 123);
  EXPECT_EQ(at.y, 45);
}

}  // namespace
}  // namespace varnock::ui
