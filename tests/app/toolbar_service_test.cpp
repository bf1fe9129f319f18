// The toolbar in this process against the program's service on 127.0.0.1: the supporters list
// read at creation and the online count refreshed every 3 seconds. Run once with the service
// up and once after it has stopped (the test list picks the cases).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/globals.h"
#include "app/supporters_read.h"
#include "app/window_table.h"
#include "forms/toolbar_form.h"
#include "platform/ui/framework.h"
#include "platform/ui/window.h"

namespace varnock {
namespace {

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The toolbar stays open until the process ends: closing it ends the program.
ui::Window& toolbar() {
  static bool opened = [] { return ui::initFramework() && openToolbarWindow(); }();
  EXPECT_TRUE(opened);
  return *windowSlot(WindowName::Toolbar).live();
}

// Handles this thread's messages as they arrive until done() holds, for at most 10 s.
template <typename Done>
bool pumpUntil(Done done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    ui::processPendingMessages();
  }
  return true;
}

// Pumps messages until the online-count label reads something other than its form text.
std::string onlineCountAfterARefresh() {
  ui::Control& label = toolbar().control("透明标签4");
  const std::string initial = label.text();
  pumpUntil([&] { return label.text() != initial; });
  return label.text();
}

// The supporters list as the toolbar's read left it.
std::string supportersListOnceRead() {
  toolbar();
  bool read = false;
  whenSupportersListRead([&read] { read = true; });
  EXPECT_TRUE(pumpUntil([&] { return read; }));
  return g_supportersText;
}

TEST(ToolbarWithService, ReadsTheSupportersListWhenCreated) {
  const std::string supporters = supportersListOnceRead();
  EXPECT_EQ(supporters, fileBytes(SAMPLE_CONTENT "/test/mx.txt"));
  EXPECT_FALSE(supporters.empty());
}

TEST(ToolbarWithService, ShowsTheServicesOnlineCount) {
  // This process is the one client polling the service.
  EXPECT_EQ(onlineCountAfterARefresh(), "当前有1人在线");
}

TEST(ToolbarWithoutService, KeepsAnEmptySupportersList) { EXPECT_EQ(supportersListOnceRead(), ""); }

TEST(ToolbarWithoutService, ShowsTheBareOnlineCountPhrase) {
  EXPECT_EQ(onlineCountAfterARefresh(), "当线");
}

}  // namespace
}  // namespace varnock

// The toolbar stays open, its workers running, until the process ends; the process ends at once
// once the tests have reported, with their result as its exit code.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
