// The pick box in a real window: F1 pressed in another program (another process) picks that
// program's selection through the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/desktop.h"
#include "tests/tools/windows/window_test_support.h"
#include "tools/pick/pick_box_window.h"
#include "tools/pick/pick_values.h"
#include "app/window_table.h"
#include "tests/e2e/harness.h"

namespace varnock {
namespace {

// Runs the other program: it holds `selected` selected in a focused edit box and presses F1.
// This process keeps handling its messages meanwhile, as the pick box's program does.
bool pressF1In(const std::wstring& selected, int presses = 1) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe);
  folder.resize(folder.find_last_of(L'\\') + 1);
  std::wstring commandLine = L"\"" + folder + L"tools_key_sender.exe\" \"" + selected +
                             L"\" 2500 " + std::to_wstring(presses);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  const bool ended = test::pumpUntil(
      [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  test::pumpFor(200);
  return ended && exitCode == 0;
}

PickBoxWindow* openPickBox() {
  openPickBoxWindow();
  return dynamic_cast<PickBoxWindow*>(test::findWindow(L"PickBoxWindow"));
}

bool f1IsFree() {
  if (!RegisterHotKey(nullptr, 0x7001, 0, VK_F1)) {
    return false;
  }
  UnregisterHotKey(nullptr, 0x7001);
  return true;
}

TEST(PickBoxWindow, PicksFromAnotherProgramAndRegistersF1OnEveryOpening) {
  test::startFramework();
  test::WindowGuard pickBox(openPickBox());
  ASSERT_TRUE(pickBox);
  ASSERT_NE(pickBox->hotKeyId(), 0);
  EXPECT_FALSE(f1IsFree()) << "F1 belongs to the pick box while it is open";

  ui::setClipboardText("stale");
  ASSERT_TRUE(pressF1In(L"2500"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+");
  EXPECT_EQ(pickBox->control("透明标签_结果").text(), "= 2.5");
  EXPECT_EQ(pickBox->control("透明标签2").text(), "2500");
  EXPECT_EQ(pickBox->control("标签1").text(), "2500");
  EXPECT_EQ(ui::clipboardText(), "");

  // Nothing selected: the copy puts nothing new on the clipboard, so nothing is appended,
  // and the labels show the empty pick.
  ASSERT_TRUE(pressF1In(L""));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+");
  EXPECT_EQ(pickBox->control("透明标签2").text(), "");

  // Square metres and "/": the settings are read from the window at the pick.
  pickBox->control("组合框1").setSelectedIndex(3);
  test::click(pickBox->control("单选框2"));
  ASSERT_TRUE(pressF1In(L"2500000"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/");
  // Conversion off: the plain value, rounded to 2 decimals.
  test::click(pickBox->control("选择框1"));
  ASSERT_TRUE(pressF1In(L"3.14159"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/3.14/");
  // A value beyond the single-precision range appends nothing and says so where the picked
  // value shows.
  ASSERT_TRUE(pressF1In(L"1e39"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/3.14/");
  EXPECT_EQ(pickBox->control("透明标签2").text(), "超出范围");
  EXPECT_EQ(pickBox->control("标签1").text(), "1e39");
  EXPECT_EQ(ui::clipboardText(), "");
  // A figure as a spreadsheet writes it, with its separators and currency sign (the other
  // program's ¥ arrives as GBK's ￥), is one number; a text that is none appends nothing.
  ASSERT_TRUE(pressF1In(L"\u00A51,234.5"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/3.14/1234.5/");
  ASSERT_TRUE(pressF1In(L"1 500"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/3.14/1234.5/");
  EXPECT_EQ(pickBox->control("透明标签2").text(), "不是数字");
  EXPECT_EQ(pickBox->control("标签1").text(), "1 500");
  EXPECT_EQ(ui::clipboardText(), "");

  test::click(pickBox->control("按钮1"));
  test::click(pickBox->control("按钮2"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "2.5+2.5/3.14/1234.5/()/[]");
  EXPECT_EQ(pickBox->control("透明标签_结果").text(), "") << "an empty bracket is no value";
  test::click(pickBox->control("按钮3"));
  EXPECT_EQ(ui::clipboardText(), "2.5+2.5/3.14/1234.5/()/[]");

  pickBox.close();
  test::pumpFor(100);
  EXPECT_EQ(test::findWindow(L"PickBoxWindow"), nullptr);
  EXPECT_TRUE(f1IsFree()) << "closing the pick box releases F1";

  // A new opening starts afresh and registers F1 again.
  test::WindowGuard reopened(openPickBox());
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened->hotKeyId(), 0);
  EXPECT_EQ(reopened->control("编辑框1").text(), "");
  EXPECT_TRUE(reopened->control("选择框1").checked());
  ASSERT_TRUE(pressF1In(L"1234"));
  EXPECT_EQ(reopened->control("编辑框1").text(), "1.23+");
}

// What the expression comes to follows it as the user types: exact, and nothing while it is no
// value.
TEST(PickBoxWindow, ShowsWhatTheExpressionComesToAsItIsTyped) {
  test::startFramework();
  test::WindowGuard pickBox(openPickBox());
  ASSERT_TRUE(pickBox);
  test::pumpFor(500);  // X maps the window a moment after Win32 shows it
  SetForegroundWindow(pickBox->handle());
  ui::Control& expression = pickBox->control("编辑框1");
  ui::Control& result = pickBox->control("透明标签_结果");
  ASSERT_EQ(e2e::clickControl(static_cast<HWND>(expression.handle())), "");
  test::pumpFor(100);
  const struct {
    const wchar_t* typed;
    const char* shown;
  } steps[] = {
      {L"0.1", "= 0.1"},  {L"+", "= 0.1"},
      {L"0.2", "= 0.3"},  {L"/", "= 0.3"},
      {L"0", ""},         {L"(", ""},
      {L"1", ""},         {L")", ""},
      {L"", "= 0.3"}, {L"3", "= 0.1666666667"},
  };
  for (const auto& step : steps) {
    e2e::typeText(step.typed);
    test::pumpFor(100);
    EXPECT_EQ(result.text(), step.shown) << "after " << expression.text();
  }
  EXPECT_EQ(expression.text(), "0.1+0.2/3");
}

// A second F1 while the first pick still waits for its copy is picked after it.
TEST(PickBoxWindow, F1PressedDuringAPickIsPickedAfterIt) {
  test::startFramework();
  test::WindowGuard pickBox(openPickBox());
  ASSERT_TRUE(pickBox);
  ASSERT_TRUE(pressF1In(L"1500", 2));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "1.5+1.5+");
  EXPECT_EQ(ui::clipboardText(), "");
}

TEST(PickBoxWindow, F1TakenByAnotherProgramLeavesTheButtonsWorking) {
  test::startFramework();
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x7002, 0, VK_F1));
  // Given back however the test ends, after the pick box is closed.
  struct HotKeyHeld {
    ~HotKeyHeld() { UnregisterHotKey(nullptr, 0x7002); }
  } heldF1;
  test::WindowGuard pickBox(openPickBox());
  ASSERT_TRUE(pickBox);
  EXPECT_EQ(pickBox->hotKeyId(), 0);
  test::click(pickBox->control("按钮1"));
  EXPECT_EQ(pickBox->control("编辑框1").text(), "()+");
}

}  // namespace
}  // namespace varnock
