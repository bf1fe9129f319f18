// The amount converter in a real window: converted on every change of the input.
#include <gtest/gtest.h>

#include "platform/ui/desktop.h"
#include "tests/tools/windows/window_test_support.h"
#include "app/window_table.h"

namespace varnock {
namespace {

TEST(AmountWindow, ConvertsAsTheUserTypesAndCopies) {
  test::startFramework();
  openAmountWindow();
  ui::Window* window = test::findWindow(L"AmountWindow");
  ASSERT_NE(window, nullptr);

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
  window->destroy();
  test::pumpFor(100);
}

}  // namespace
}  // namespace varnock
