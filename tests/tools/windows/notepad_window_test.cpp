// The floating notepad in a real window: layout on resizing, always on top, writing out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/system_info.h"
#include "tests/tools/windows/window_test_support.h"
#include "text/date_time.h"
#include "text/files.h"
#include "app/window_table.h"

namespace varnock {
namespace {

// Returns null when no such window is found; the tests catch that by asserting on the guard that
// takes the pointer.
ui::Window* openNotepad() {
  test::startFramework();
  openNotepadWindow();
  return test::findWindow(L"NotepadWindow");
}

// The positions that depend on the window size, gathered so that one EXPECT_EQ compares them all
// through the defaulted operator.
struct Places {
  int editWidth, editHeight, checkTop, buttonLeft, buttonTop;
  bool operator==(const Places&) const = default;
};

Places placesOf(ui::Window& window) {
  return {window.control("编辑框1").width(), window.control("编辑框1").height(),
          window.control("选择框1").top(), window.control("按钮1").left(),
          window.control("按钮1").top()};
}

// The window grows by 158 in width (342 to 500) and 204 in height (396 to 600), and the controls
// must take up exactly that. The edit box goes from 324 x 306 to 482 x 510, the check box and
// button move down from 316 to 520, and the button moves right from 262 to 420.
TEST(NotepadWindow, ControlsFollowTheWindowSize) {
  test::WindowGuard window(openNotepad());
  ASSERT_TRUE(window);
  ASSERT_EQ(window->width(), 342);
  ASSERT_EQ(window->height(), 396);
  EXPECT_EQ(placesOf(*window), (Places{324, 306, 316, 262, 316}));

  // SWP_NOMOVE makes the two zeros for the position count for nothing, and SWP_NOZORDER does the
  // same for the null handle, so the size alone changes.
  SetWindowPos(window->handle(), nullptr, 0, 0, 500, 600, SWP_NOMOVE | SWP_NOZORDER);
  test::pumpFor(100);
  EXPECT_EQ(placesOf(*window), (Places{482, 510, 520, 420, 520}));
  EXPECT_EQ(window->control("选择框1").left(), 8);
  EXPECT_EQ(window->control("编辑框1").left(), 0);
}

// The window starts on top, so the first click must clear that state and the second must restore
// it.
TEST(NotepadWindow, CheckBoxSwitchesAlwaysOnTop) {
  test::WindowGuard window(openNotepad());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->topmost());
  test::click(window->control("选择框1"));
  EXPECT_FALSE(window->topmost());
  test::click(window->control("选择框1"));
  EXPECT_TRUE(window->topmost());
}

TEST(NotepadWindow, WriteOutPutsTheExactNotesOnTheDesktop) {
  test::WindowGuard window(openNotepad());
  ASSERT_TRUE(window);
  const std::string desktop = desktopFolder();
  ASSERT_FALSE(desktop.empty());
  const std::string notes = "墙长 3.6\r\n墙高 2.8\r\n\r\n合计：10.08";
  window->control("编辑框1").setText(notes);

  // The new file is found by comparing the folder before and after the click, so other files on
  // the desktop do no harm.
  const auto before = test::fileNames(desktop);
  // The file is named after the current second, which may change during the click. The name is
  // therefore taken before and after it, and either one is accepted.
  const std::string earliest = dateTimeToText(currentLocalDateTime()) + ".txt";
  test::click(window->control("按钮1"));
  const std::string latest = dateTimeToText(currentLocalDateTime()) + ".txt";

  std::vector<std::string> added;
  for (const std::string& name : test::fileNames(desktop)) {
    if (std::find(before.begin(), before.end(), name) == before.end()) {
      added.push_back(name);
    }
  }
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(added[0] == earliest || added[0] == latest) << added[0];
  EXPECT_EQ(textFromBytes(readFile(desktop + added[0])), notes);
  test::removeFile(desktop + added[0]);
}

TEST(NotepadWindow, FailedWriteOutNamesTheFile) {
  test::WindowGuard window(openNotepad());
  ASSERT_TRUE(window);
  const std::string desktop = desktopFolder();
  window->control("编辑框1").setText("x");
  // Folders named like the files of the next seconds stand where the file would go.
  std::vector<std::string> blockers;
  for (int i = 0; i < 4; ++i) {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    // FILETIME counts steps of 100 nanoseconds, so 10,000,000 of them make one second. Adding in
    // this form carries over correctly: 23:59:58 plus 3 seconds becomes 00:00:01 of the next day.
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(i) * 10000000ULL;
    file = {ticks.LowPart, ticks.HighPart};
    FileTimeToSystemTime(&file, &time);
    const LocalDateTime then{time.wYear, time.wMonth,  time.wDay,
                             time.wHour, time.wMinute, time.wSecond};
    blockers.push_back(desktop + dateTimeToText(then) + ".txt");
    ASSERT_TRUE(test::makeFolder(blockers.back()));
  }
  // Must exist before the click: the click does not return while the message box is open, so the
  // driver's own thread has to press OK.
  test::DialogDriver driver({{test::DialogStep::Kind::MessageBox, "", IDOK}});
  test::click(window->control("按钮1"));
  // Waits for the driver's thread to end; until then it may still be writing seenText.
  ASSERT_TRUE(driver.finish());
  const std::string& seen = driver.steps()[0].seenText;
  // Which second the write fell in is unknown, so the message may name any one of the blocked
  // paths.
  EXPECT_TRUE(std::any_of(blockers.begin(), blockers.end(), [&](const std::string& path) {
    return seen.find(path) != std::string::npos;
  })) << seen;
  for (const std::string& path : blockers) {
    test::removeFolder(path);
  }
}

}  // namespace
}  // namespace varnock
