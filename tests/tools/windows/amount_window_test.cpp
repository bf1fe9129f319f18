// The amount converter in a real window: converted on every change of the input.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <iterator>
#include <string>

#include "platform/base/wide.h"

#include "platform/ui/desktop.h"
#include "tests/tools/windows/window_test_support.h"
#include "app/window_table.h"
#include "tests/e2e/harness.h"

namespace varnock {
namespace {

TEST(AmountWindow, ConvertsAsTheUserTypesAndCopies) {
  test::startFramework();
  openAmountWindow();
  test::WindowGuard window(test::findWindow(L"AmountWindow"));
  ASSERT_TRUE(window);

  test::type(window->control("编辑框1"), "1234.5");
  EXPECT_EQ(window->control("编辑框2").text(), "壹仟贰佰叁拾肆元伍角整");
  test::type(window->control("编辑框1"), "6");
  EXPECT_EQ(window->control("编辑框2").text(), "壹仟贰佰叁拾肆元伍角陆分");

  test::click(window->control("按钮1"));
  EXPECT_EQ(ui::clipboardText(), "壹仟贰佰叁拾肆元伍角陆分");

  // An amount of contracts keeps its cents.
  window->control("编辑框1").setText("12345678.91");
  EXPECT_EQ(window->control("编辑框2").text(), "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角壹分");

  // Full-width figures count as figures, and so do separators and the currency sign.
  window->control("编辑框1").setText("\xA3\xB1\xA3\xB0");
  EXPECT_EQ(window->control("编辑框2").text(), "壹拾元整");
  window->control("编辑框1").setText(
      "\xA3\xA4"
      "1,234.56");
  EXPECT_EQ(window->control("编辑框2").text(), "壹仟贰佰叁拾肆元伍角陆分");
  // Text that is no amount says so, and the refusal is never copied as one.
  test::type(window->control("编辑框1"), "x");
  EXPECT_EQ(window->control("编辑框2").text(), "不是金额，请输入数字");
  ui::setClipboardText("before");
  test::click(window->control("按钮1"));
  EXPECT_EQ(ui::clipboardText(), "before");
}

// The visible tip of the window's thread, owned by `owner`; null while none shows.
HWND shownTip(HWND owner) {
  HWND found = nullptr;
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(tip, GW_OWNER) == owner && IsWindowVisible(tip)) found = tip;
  }
  return found;
}

std::string tipText(HWND tip, HWND owner, HWND control) {
  wchar_t text[256] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
  return fromWide(text);
}

// The result box shows about half of the longest amounts; resting the pointer on it shows all.
TEST(AmountWindow, ThePointerOnTheResultShowsItWhole) {
  test::startFramework();
  openAmountWindow();
  test::WindowGuard window(test::findWindow(L"AmountWindow"));
  ASSERT_TRUE(window);
  test::pumpFor(500);  // X maps the window a moment after Win32 shows it
  const char* longest = "负玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
  test::type(window->control("编辑框1"), "-9,999,999,999,999.99");
  ASSERT_EQ(window->control("编辑框2").text(), longest);

  ui::Control& result = window->control("编辑框2");
  const RECT box = e2e::screenRect(result.handle());
  e2e::moveMouse((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  ASSERT_TRUE(test::pumpUntil([&] { return shownTip(window->handle()) != nullptr; }, 5000));
  EXPECT_EQ(tipText(shownTip(window->handle()), window->handle(), result.handle()), longest);

  // The tip follows the result, the refusal included.
  test::type(window->control("编辑框1"), "x");
  EXPECT_EQ(tipText(shownTip(window->handle()), window->handle(), result.handle()),
            "不是金额，请输入数字");
  e2e::moveMouse(box.left - 60, box.bottom + 80);
}

}  // namespace
}  // namespace varnock
