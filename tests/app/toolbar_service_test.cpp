// The toolbar in this process against the program's service on 127.0.0.1: the supporters list
// read at creation and the online count refreshed every 3 seconds. Run once with the service
// up and once after it has stopped (the test list picks the cases).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/globals.h"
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

// Pumps messages until the online-count label reads something other than its form text.
std::string onlineCountAfterARefresh() {
  ui::Control& label = toolbar().control("透明标签4");
  const std::string initial = label.text();
  for (int waited = 0; waited < 10000 && label.text() == initial; waited += 50) {
    ui::processPendingMessages();
    Sleep(50);
  }
  return label.text();
}

TEST(ToolbarWithService, ReadsTheSupportersListWhenCreated) {
  toolbar();
  EXPECT_EQ(g_supportersText, fileBytes(SAMPLE_CONTENT "/test/mx.txt"));
  EXPECT_FALSE(g_supportersText.empty());
}

TEST(ToolbarWithService, ShowsTheServicesOnlineCount) {
  // This process is the one client polling the service.
  EXPECT_EQ(onlineCountAfterARefresh(), "当前有1人在线");
}

TEST(ToolbarWithoutService, KeepsAnEmptySupportersList) {
  toolbar();
  EXPECT_EQ(g_supportersText, "");
}

TEST(ToolbarWithoutService, ShowsTheBareOnlineCountPhrase) {
  EXPECT_EQ(onlineCountAfterARefresh(), "当线");
}

}  // namespace
}  // namespace varnock
