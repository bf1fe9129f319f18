// The five tool windows opened from the "工具" menu of the real Varnock.exe, each at most once.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "forms/amount_form.h"
#include "forms/formula_form.h"
#include "forms/mark_transfer_form.h"
#include "forms/notepad_form.h"
#include "forms/pick_box_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"

namespace varnock::e2e {
namespace {

// Starts the real program from a program folder made for the test. Both helpers report trouble as
// text, so an empty string means success and anything else is printed by the assertion.
class ToolMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = makeProgramFolder(windowsPath(E2E_WORK_DIR) + L"\\tool_menu",
                                windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
    ASSERT_EQ(session_.start(folder_), "");
  }

  // A fatal assertion leaves just this method, not the test that called it. Callers therefore wrap
  // the call in ASSERT_NO_FATAL_FAILURE.
  void chooseMenuItem(int group, int item) {
    ASSERT_EQ(chooseRollMenuItem(findControl(session_.toolbar, forms::toolbarForm(), "卷帘式菜单1"),
                                 group, item),
              "");
  }

  ProgramFolder folder_;
  ProgramOnToolbar session_;
};

// Takes each tool through opening, a second choice and closing, with title and size compared to
// its form. The items are menu positions, and 3 and 4 are not among the tools tested here.
TEST_F(ToolMenuTest, EachToolOpensOnceWithItsTitleAndEscapeClosesIt) {
  const struct {
    int item;
    const ui::Form& form;
  } tools[] = {
      {0, forms::markTransferForm()}, {1, forms::notepadForm()}, {2, forms::pickBoxForm()},
      {5, forms::amountForm()},       {6, forms::formulaForm()},
  };
  for (const auto& tool : tools) {
    const std::string& key = tool.form.window.key;
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kToolGroup, tool.item));
    HWND window = session_.program->waitForWindow(key);
    ASSERT_NE(window, nullptr) << key;
    EXPECT_EQ(text(window), tool.form.window.title) << key;
    const RECT r = screenRect(window);
    EXPECT_EQ(r.right - r.left, tool.form.window.width) << key;
    EXPECT_EQ(r.bottom - r.top, tool.form.window.height) << key;

    // Chosen again while open: the same window, no second one.
    moveMouse(5, 900);
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(forms::kToolGroup, tool.item));
    // Gives a wrongly opened second window time to appear before the windows are counted.
    Sleep(300);
    EXPECT_EQ(session_.program->countWindows(key), 1) << key;
    // Simulated keys go to the window in front, so Escape must wait until the tool is there.
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; })) << key;
    pressKey(VK_ESCAPE);
    // Closing happens in the other process and takes a moment, so the count is polled instead of
    // read once.
    ASSERT_TRUE(waitUntil([&] { return session_.program->countWindows(key) == 0; })) << key;
    moveMouse(5, 900);
  }
}

}  // namespace
}  // namespace varnock::e2e
