// The formula calculator in a real window, with its real open and save dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/system_info.h"
#include "platform/base/wide.h"
#include "platform/ui/desktop.h"
#include "tests/tools/windows/window_test_support.h"
#include "text/files.h"
#include "app/window_table.h"
#include "tests/e2e/harness.h"

namespace varnock {
namespace {

using Step = test::DialogStep;

ui::Window* openFormula() {
  test::startFramework();
  openFormulaWindow();
  return test::findWindow(L"FormulaWindow");
}

// A folder of its own in the run's documents folder.
std::string templateFolder() {
  const std::string folder = documentsFolder() + "公式模板";
  test::makeFolder(folder);
  return folder + "\\";
}

// Clicks the button while a driver answers the dialogs it opens.
std::vector<Step> clickThrough(ui::Control& button, std::vector<Step> steps) {
  test::DialogDriver driver(std::move(steps));
  test::click(button);
  EXPECT_TRUE(driver.finish());
  return driver.steps();
}

TEST(FormulaWindow, TokensAreInsertedInEditModeOnly) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->control("透明标签_状态").text(), "编辑模式！");
  EXPECT_FALSE(window->control("按钮1").enabled());

  for (int i = 0; i < 3; ++i) {
    test::click(window->control("选择框1"));
  }
  test::click(window->control("选择框3"));
  EXPECT_EQ(window->control("编辑框7").text(), "{参数一}{参数一}{参数一}{参数三}");
  EXPECT_TRUE(window->control("选择框1").checked());
  EXPECT_TRUE(window->control("选择框3").checked());

  test::click(window->control("单选框2"));
  EXPECT_TRUE(window->control("按钮1").enabled());
  EXPECT_EQ(window->control("透明标签_状态").text(), "转换模式！");
  test::click(window->control("选择框3"));  // conversion mode: only the check mark changes
  EXPECT_FALSE(window->control("选择框3").checked());
  EXPECT_EQ(window->control("编辑框7").text(), "{参数一}{参数一}{参数一}{参数三}");

  window->control("编辑框1").setText("2.5");
  test::click(window->control("按钮1"));
  EXPECT_EQ(window->control("编辑框8").text(), "2.52.52.5{参数三}");
  EXPECT_EQ(window->control("透明标签_状态").text(), "转换成功！");

  test::click(window->control("按钮3"));
  EXPECT_EQ(ui::clipboardText(), "2.52.52.5{参数三}");
  EXPECT_EQ(window->control("透明标签_状态").text(), "复制成功!");

  test::click(window->control("单选框1"));
  EXPECT_FALSE(window->control("按钮1").enabled());
  EXPECT_EQ(window->control("透明标签_状态").text(), "编辑模式！");
}

// Clicks the control where the user sees it and lets the window handle the click.
void userClick(ui::Control& control) {
  ASSERT_EQ(e2e::clickControl(static_cast<HWND>(control.handle())), "") << control.name();
  test::pumpFor(100);
}

void userType(ui::Control& box, const wchar_t* typed) {
  userClick(box);
  e2e::typeText(typed);
  test::pumpFor(100);
}

// The converted formula shows what it comes to beside its caption, and nothing while a token is
// left in it or it is no value.
TEST(FormulaWindow, ShowsWhatTheConvertedFormulaComesTo) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  test::pumpFor(500);  // X maps the window a moment after Win32 shows it
  SetForegroundWindow(window->handle());
  ui::Control& result = window->control("透明标签_结果");
  EXPECT_EQ(result.text(), "");

  userClick(window->control("选择框1"));
  userType(window->control("编辑框7"), L"*(");
  userClick(window->control("选择框2"));
  userType(window->control("编辑框7"), L"+0.2)");
  ASSERT_EQ(window->control("编辑框7").text(), "{参数一}*({参数二}+0.2)");
  userType(window->control("编辑框1"), L"3");
  userType(window->control("编辑框2"), L"0.1");
  userClick(window->control("单选框2"));
  userClick(window->control("按钮1"));
  EXPECT_EQ(window->control("编辑框8").text(), "3*(0.1+0.2)");
  EXPECT_EQ(result.text(), "= 0.9");

  // Parameter two unchecked: its token stays, and the formula comes to no figure.
  userClick(window->control("选择框2"));
  userClick(window->control("按钮1"));
  EXPECT_EQ(window->control("编辑框8").text(), "3*({参数二}+0.2)");
  EXPECT_EQ(result.text(), "");

  // The converted formula edited by hand is followed too, a division by zero showing nothing.
  window->control("编辑框8").setText("");
  userType(window->control("编辑框8"), L"10÷4");
  EXPECT_EQ(result.text(), "= 2.5");
  userType(window->control("编辑框8"), L"/0");
  EXPECT_EQ(result.text(), "");
}

TEST(FormulaWindow, CopyToABusyClipboardSaysSo) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  test::click(window->control("单选框2"));
  window->control("编辑框7").setText("1+1");
  test::click(window->control("按钮1"));

  // Another program holds the clipboard open for longer than the copy keeps trying.
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring commandLine(exe);
  commandLine.resize(commandLine.find_last_of(L'\\') + 1);
  commandLine = L"\"" + commandLine + L"tools_key_sender.exe\" --hold-clipboard 3000";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION holder{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &holder));
  CloseHandle(holder.hThread);
  const auto clipboardHeld = [] {
    if (!OpenClipboard(nullptr)) {
      return true;
    }
    CloseClipboard();
    return false;
  };
  ASSERT_TRUE(test::pumpUntil(clipboardHeld, 5000));
  test::click(window->control("按钮3"));
  WaitForSingleObject(holder.hProcess, 10000);
  CloseHandle(holder.hProcess);
  EXPECT_EQ(window->control("透明标签_状态").text(), "复制失败！剪贴板正被其他程序占用。");
}

TEST(FormulaWindow, SaveAndOpenRoundTripTheTemplateBytes) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  const std::string folder = templateFolder();
  const std::string formula = "({参数一}+0.5)*{参数二}\r\n墙长×高\r\n";
  window->control("编辑框7").setText(formula);

  // ".txt" is added to the name as chosen.
  clickThrough(window->control("按钮4"), {{Step::Kind::FileDialog, folder + "砖墙"}});
  EXPECT_EQ(textFromBytes(readFile(folder + "砖墙.txt")), formula);

  window->control("编辑框7").setText("");
  clickThrough(window->control("按钮2"), {{Step::Kind::FileDialog, folder + "砖墙.txt"}});
  EXPECT_EQ(window->control("编辑框7").text(), formula);
}

TEST(FormulaWindow, CancelledDialogsChangeNothing) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  const std::string folder = templateFolder();
  window->control("编辑框7").setText("{参数一}*2");
  const auto before = test::fileNames(folder);

  clickThrough(window->control("按钮2"), {{Step::Kind::FileDialog, ""}});
  EXPECT_EQ(window->control("编辑框7").text(), "{参数一}*2");
  clickThrough(window->control("按钮4"), {{Step::Kind::FileDialog, ""}});
  EXPECT_EQ(test::fileNames(folder), before);
  EXPECT_EQ(window->control("编辑框7").text(), "{参数一}*2");
}

TEST(FormulaWindow, SaveAsksBeforeReplacingTheFileItWrites) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  const std::string folder = templateFolder();
  const std::string written = folder + "覆盖.txt";
  ASSERT_TRUE(writeFile(written, "旧模板"));

  window->control("编辑框7").setText("新模板");
  auto steps = clickThrough(window->control("按钮4"), {{Step::Kind::FileDialog, folder + "覆盖"},
                                                       {Step::Kind::MessageBox, "", IDNO}});
  EXPECT_NE(steps[1].seenText.find(written), std::string::npos) << steps[1].seenText;
  EXPECT_EQ(readFile(written), "旧模板");

  clickThrough(window->control("按钮4"),
               {{Step::Kind::FileDialog, folder + "覆盖"}, {Step::Kind::MessageBox, "", IDYES}});
  EXPECT_EQ(readFile(written), "新模板");
}

TEST(FormulaWindow, UnreadableTemplateKeepsTheTextAndNamesTheFile) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  const std::string path = templateFolder() + "锁定.txt";
  ASSERT_TRUE(writeFile(path, "9*9"));
  // Held open without sharing, as an editor that locks its file does: reading it fails.
  HANDLE lock =
      CreateFileW(toWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  window->control("编辑框7").setText("1+2");
  auto steps = clickThrough(window->control("按钮2"),
                            {{Step::Kind::FileDialog, path}, {Step::Kind::MessageBox, "", IDOK}});
  CloseHandle(lock);
  EXPECT_NE(steps[1].seenText.find(path), std::string::npos) << steps[1].seenText;
  EXPECT_EQ(window->control("编辑框7").text(), "1+2");
}

TEST(FormulaWindow, FailedSaveNamesTheFile) {
  test::WindowGuard window(openFormula());
  ASSERT_TRUE(window);
  const std::string folder = templateFolder();
  // A folder where the file would go: the write cannot succeed.
  ASSERT_TRUE(test::makeFolder(folder + "占用.txt"));
  window->control("编辑框7").setText("1+2");
  auto steps = clickThrough(window->control("按钮4"), {{Step::Kind::FileDialog, folder + "占用"},
                                                       {Step::Kind::MessageBox, "", IDOK}});
  EXPECT_NE(steps[1].seenText.find(folder + "占用.txt"), std::string::npos) << steps[1].seenText;
  test::removeFolder(folder + "占用.txt");
}

}  // namespace
}  // namespace varnock
