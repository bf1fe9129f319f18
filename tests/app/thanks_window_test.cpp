// The acknowledgements window in this process: the supporters list as rows, the postscript on
// selection, the empty-list message, the music under alias "123" (playing, paused, playing from
// the start, closed with the window) and opening it again while it is open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/globals.h"
#include "app/thanks_window.h"
#include "app/window_table.h"
#include "forms/thanks_form.h"
#include "platform/base/wide.h"
#include "platform/media/mci_music.h"
#include "platform/ui/framework.h"
#include "tests/e2e/harness.h"

namespace varnock {
namespace {

const wchar_t* const kAlias = ThanksWindow::kMusicAlias;

const char* const kThreeSupporters =
    "ASD张三A138****5678A50A微信A2024-03-05A软件很好用ASD\r\n"
    "ASD李四A159****2233A20A支付宝A2024-03-12A谢谢ASD\r\n"
    "ASD王五A137****9001A100A微信A2024-04-01A希望更新ASD\r\n";

void setUpProgram() {
  static bool ready = [] {
    ui::initFramework();
    constructGlobals();
    return true;
  }();
  (void)ready;
}

// Pumps this thread's messages until done() holds or the time is over.
template <typename Done>
bool pumpUntil(Done done, DWORD milliseconds = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > milliseconds) return false;
    ui::processPendingMessages();
    Sleep(10);
  }
  return true;
}

ThanksWindow* openThanks() {
  return static_cast<ThanksWindow*>(windowSlot(WindowName::Thanks).open([] {
    return std::make_unique<ThanksWindow>(THANKS_MUSIC_URL);
  }));
}

void closeThanks() {
  if (ui::Window* w = windowSlot(WindowName::Thanks).live()) w->destroy();
  pumpUntil([] { return windowSlot(WindowName::Thanks).live() == nullptr; });
}

// Closes the window however a test ends, so that no window or music outlasts it.
class ThanksWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { closeThanks(); }
};

void press(ui::Control& picture) {
  SendMessageW(picture.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(picture.handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(ThanksWindowTest, ListsTheSupportersInFileOrderAndShowsThePostscriptOnSelection) {
  setUpProgram();
  g_supportersText = kThreeSupporters;
  ThanksWindow* w = openThanks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "鸣谢");
  ui::Control& list = w->control("超级列表框_鸣谢");
  ASSERT_EQ(list.itemCount(), 3);
  const char* names[] = {"张三", "李四", "王五"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(list.cell(row, 0), std::to_string(row + 1));
    EXPECT_EQ(list.cell(row, 1), names[row]);
  }
  EXPECT_EQ(list.cell(2, 3), "100");
  EXPECT_EQ(SendMessageW(list.handle(), LVM_GETCOLUMNWIDTH, forms::kPostscriptColumn, 0), 0)
      << "the postscript column stays hidden";
  list.setSelectedIndex(1);
  pumpUntil([&] { return w->control("编辑框1").text() == "谢谢"; }, 2000);
  EXPECT_EQ(w->control("编辑框1").text(), "谢谢");
  list.setSelectedIndex(2);
  EXPECT_EQ(w->control("编辑框1").text(), "希望更新");
}

TEST_F(ThanksWindowTest, MusicPlaysPausesRestartsFromTheBeginningAndClosesWithTheWindow) {
  setUpProgram();
  g_supportersText = kThreeSupporters;
  ThanksWindow* w = openThanks();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(pumpUntil([] { return musicMode(kAlias) == L"playing"; }, 20000))
      << fromWide(musicMode(kAlias));
  ASSERT_TRUE(pumpUntil([] { return musicPosition(kAlias) > 1500; }, 10000));

  ui::Control& speaker = w->control("图片框1");
  ui::Control& crossed = w->control("图片框2");
  press(speaker);
  EXPECT_EQ(musicMode(kAlias), L"paused");
  EXPECT_FALSE(speaker.visible());
  EXPECT_TRUE(crossed.visible());
  const long pausedAt = musicPosition(kAlias);
  EXPECT_GT(pausedAt, 1500);

  press(crossed);
  EXPECT_EQ(musicMode(kAlias), L"playing");
  EXPECT_LT(musicPosition(kAlias), pausedAt) << "switched on, it starts from the beginning";
  EXPECT_TRUE(speaker.visible());
  EXPECT_FALSE(crossed.visible());

  // Opening it again brings this one forward: no second fill, no second player.
  ASSERT_TRUE(pumpUntil([] { return musicPosition(kAlias) > 1000; }, 10000));
  const long before = musicPosition(kAlias);
  EXPECT_EQ(openThanks(), w);
  EXPECT_EQ(w->control("超级列表框_鸣谢").itemCount(), 3);
  pumpUntil([] { return false; }, 300);
  EXPECT_GE(musicPosition(kAlias), before) << "the music goes on";

  closeThanks();
  EXPECT_EQ(musicMode(kAlias), L"") << "closed with the window";
}

TEST_F(ThanksWindowTest, SwitchedOffBeforeTheMusicArrivesStaysSilent) {
  setUpProgram();
  g_supportersText = kThreeSupporters;
  ThanksWindow* w = openThanks();
  ASSERT_NE(w, nullptr);
  press(w->control("图片框1"));  // before the fetch can have ended: this thread has not pumped
  EXPECT_FALSE(pumpUntil([] { return musicMode(kAlias) == L"playing"; }, 3000));
}

// Answers the message box this process shows next with a click on OK, keeping its text.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() {
    thread_ = std::thread([this] {
      if (HWND box = e2e::waitForMessageBox(GetCurrentProcessId(), L"信息：", 20000)) {
        text_ = e2e::messageBoxText(box);
        // A box the click missed is closed all the same: the test fails on its text instead
        // of waiting on the box.
        if (!e2e::clickMessageBoxButton(box, IDOK)) {
          text_ = "(OK was not clicked) " + text_;
          PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
      }
    });
  }
  ~MessageBoxAnswerer() {
    if (thread_.joinable()) thread_.join();
  }
  std::string text() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  std::string text_;
  std::thread thread_;
};

TEST_F(ThanksWindowTest, AnEmptyListIsReportedAndTheWindowStaysOpen) {
  setUpProgram();
  g_supportersText = "";
  MessageBoxAnswerer answerer;
  ThanksWindow* w = openThanks();
  EXPECT_EQ(answerer.text(), "匹配失败，请检检查正则语句是否有误，数量：0");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->control("超级列表框_鸣谢").itemCount(), 0);
}

}  // namespace
}  // namespace varnock
