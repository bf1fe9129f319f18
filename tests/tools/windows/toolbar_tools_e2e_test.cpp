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

class ToolMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = makeProgramFolder(windowsPath(E2E_WORK_DIR) + L"\\tool_menu",
                                windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
    moveMouse(5, 900);
    // The program comes in through its launcher, which needs the service.
    service_ = startSampleService(hostPath(folder_.root) + ".service.log");
    ASSERT_TRUE(service_->serving());
    program_ = std::make_unique<RunningProgram>(folder_.exe());
    ASSERT_TRUE(program_->started());
    toolbar_ = enterToolbar(*program_);
    ASSERT_NE(toolbar_, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screenRect(toolbar_).top == 1; }));
  }

  void chooseMenuItem(int group, int item) {
    chooseRollMenuItem(findControl(toolbar_, forms::toolbarForm(), "卷帘式菜单1"), group, item);
  }

  ProgramFolder folder_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<RunningProgram> program_;
  HWND toolbar_ = nullptr;
};

TEST_F(ToolMenuTest, EachToolOpensOnceWithItsTitle) {
  const struct {
    int item;
    const ui::Form& form;
  } tools[] = {
      {0, forms::markTransferForm()}, {1, forms::notepadForm()}, {2, forms::pickBoxForm()},
      {5, forms::amountForm()},       {6, forms::formulaForm()},
  };
  for (const auto& tool : tools) {
    const std::string& key = tool.form.window.key;
    chooseMenuItem(forms::kToolGroup, tool.item);
    HWND window = program_->waitForWindow(key);
    ASSERT_NE(window, nullptr) << key;
    EXPECT_EQ(text(window), tool.form.window.title) << key;
    const RECT r = screenRect(window);
    EXPECT_EQ(r.right - r.left, tool.form.window.width) << key;
    EXPECT_EQ(r.bottom - r.top, tool.form.window.height) << key;

    // Chosen again while open: the same window, no second one.
    moveMouse(5, 900);
    chooseMenuItem(forms::kToolGroup, tool.item);
    Sleep(300);
    EXPECT_EQ(program_->countWindows(key), 1) << key;
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return program_->countWindows(key) == 0; })) << key;
    moveMouse(5, 900);
  }
}

}  // namespace
}  // namespace varnock::e2e
