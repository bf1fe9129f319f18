// Opening and closing a window leaves nothing behind on the heap. Every window of the toolbar's
// menu and the acknowledgements window is made and closed over and over in this process with
// the skin library mapped, as the program does all day; the blocks in use on all of the
// process's heaps (the C runtime's among them) are counted before and after. A window that
// leaks one object per opening fails; what a window allocates once (a cache, a font) is made
// during the warm-up and does not count.
//
// Byte-exact, and so much finer than the soak, which samples committed memory in 64 KiB steps
// and also sees what the system's own libraries keep.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/thanks_window.h"
#include "app/window_table.h"
#include "platform/skin/skin_loading.h"
#include "platform/ui/framework.h"
#include "tests/tools/windows/window_test_support.h"

namespace varnock {
namespace {

constexpr int kWarmUpCycles = 10;
constexpr int kMeasuredCycles = 60;

struct HeapUse {
  long long bytes = 0;
  long long blocks = 0;
};

HeapUse heapUse() {
  HeapUse use;
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
      use.bytes += entry.cbData;
      ++use.blocks;
    }
    HeapUnlock(heaps[i]);
  }
  return use;
}

// A rows-matching list, so that the acknowledgements window fills its list instead of
// stopping at a message box.
const char* const kSupporters =
    "ASD张三A138****5678A50A微信A2024-03-05A软件很好用ASD\r\n"
    "ASD李四A159****2233A20A支付宝A2024-03-12A谢谢ASD\r\n";

// Its music fetch goes to a port nothing listens on and fails at once.
bool openSilentThanks() {
  return windowSlot(WindowName::Thanks).open([] {
    return std::make_unique<ThanksWindow>("http://127.0.0.1:1/1.MP3");
  }) != nullptr;
}

struct WindowCase {
  const char* name;
  WindowName slot;
  bool (*open)();
};

const WindowCase kWindows[] = {
    {"MarkTransfer", WindowName::MarkTransfer, openMarkTransferWindow},
    {"Notepad", WindowName::Notepad, openNotepadWindow},
    {"PickBox", WindowName::PickBox, openPickBoxWindow},
    {"AtlasDownloader", WindowName::AtlasDownloader, openAtlasDownloaderWindow},
    {"Amount", WindowName::Amount, openAmountWindow},
    {"Formula", WindowName::Formula, openFormulaWindow},
    {"Pending", WindowName::Pending, openPendingWindow},
    {"Thanks", WindowName::Thanks, openSilentThanks},
};

class WindowMemory : public testing::TestWithParam<WindowCase> {
 protected:
  static void SetUpTestSuite() {
    ui::initFramework();
    constructGlobals();
    skinned_ = loadSkinLibrary(*g_skinModule);
    g_supportersText = kSupporters;
  }
  static bool skinned_;
};
bool WindowMemory::skinned_ = false;

// One opening and closing; false when the window did not open or did not go.
bool cycle(const WindowCase& window) {
  if (!window.open() || !windowSlot(window.slot).live()) return false;
  ui::processPendingMessages();
  windowSlot(window.slot).live()->destroy();
  return test::pumpUntil([&] { return windowSlot(window.slot).live() == nullptr; }, 10000);
}

TEST_P(WindowMemory, OpeningAndClosingLeavesNothingOnTheHeap) {
  ASSERT_TRUE(skinned_) << "the skin library did not map";
  const WindowCase& window = GetParam();
  for (int i = 0; i < kWarmUpCycles; ++i) ASSERT_TRUE(cycle(window)) << "warm-up cycle " << i;
  const HeapUse before = heapUse();
  ASSERT_GT(before.blocks, 0) << "the heaps could not be walked";
  for (int i = 0; i < kMeasuredCycles; ++i) ASSERT_TRUE(cycle(window)) << "cycle " << i;
  const HeapUse after = heapUse();
  // Room for a few blocks a worker of the last window may still hold, not for one per cycle.
  EXPECT_LT(after.blocks - before.blocks, kMeasuredCycles / 4)
      << "blocks in use " << before.blocks << " -> " << after.blocks;
  EXPECT_LT(after.bytes - before.bytes, 32LL * kMeasuredCycles)
      << "bytes in use " << before.bytes << " -> " << after.bytes;
}

INSTANTIATE_TEST_SUITE_P(EveryToolWindow, WindowMemory, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.name);
                         });

// The measure itself: objects the test allocates and keeps are seen, one by one.
TEST(HeapUse, SeesEveryBlockThisProcessKeeps) {
  const HeapUse before = heapUse();
  std::vector<std::unique_ptr<char[]>> kept;
  for (int i = 0; i < 100; ++i) kept.push_back(std::make_unique<char[]>(24));
  const HeapUse after = heapUse();
  EXPECT_GE(after.blocks - before.blocks, 100);
  EXPECT_GE(after.bytes - before.bytes, 100 * 24);
}

}  // namespace
}  // namespace varnock
