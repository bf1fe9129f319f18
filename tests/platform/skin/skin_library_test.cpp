// The skin library mapped from memory: windows open before the skin is attached and windows
// created after it are drawn in the skin's colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "appearance/module/memory_module.h"
#include "appearance/skin/skin_files.h"
#include "appearance/skin/skin_format.h"
#include "platform/skinlib/skin_library_image.h"
#include "platform/skin/skin_loading.h"
#include "tests/platform/skin/skin_test_support.h"

namespace varnock {
namespace {

using namespace skinformat;
using namespace skintest;

void expectSkinned(const TestWindow& w, const SkinLook& look) {
  EXPECT_EQ(hex(shownColour(w.window, 300, 150)), hex(look.colours[kWindowBack]))
      << "window background";
  EXPECT_EQ(hex(shownColour(w.label, 110, 12)), hex(look.colours[kWindowBack]))
      << "label background";
  EXPECT_EQ(hex(shownColour(w.edit, 60, 10)), hex(look.colours[kControlBack])) << "edit background";
  EXPECT_EQ(hex(shownColour(w.panel, 60, 15)), hex(look.colours[kWindowBack]))
      << "self-painted panel";
  // Near the bottom of the face the gradient has reached the face colour.
  const COLORREF face = shownColour(w.button, 12, 36);
  EXPECT_TRUE(closeTo(face, look.colours[kButtonFace], 12))
      << hex(face) << " vs " << hex(look.colours[kButtonFace]);
}

// The dialog colour the program gets now. Not inlined: the compiler may keep an imported
// function's address in a register across calls, and the skin changes that address.
[[gnu::noinline]] COLORREF currentDialogColour() { return GetSysColor(COLOR_BTNFACE); }

// The dialog brush the program gets now (not inlined, as above).
[[gnu::noinline]] HBRUSH currentDialogBrush() { return GetSysColorBrush(COLOR_BTNFACE); }

bool isBrush(HBRUSH brush) { return GetObjectType(brush) == OBJ_BRUSH; }

void expectUnskinned(const TestWindow& w) {
  EXPECT_EQ(hex(shownColour(w.window, 300, 150)), hex(systemDialogColour()));
  EXPECT_EQ(hex(shownColour(w.panel, 60, 15)), hex(systemDialogColour()));
}

TEST_F(SkinLibraryTest, DrawsWindowsOpenBeforeAndCreatedAfterInTheSkinsColours) {
  TestWindow before;
  expectUnskinned(before);
  ASSERT_EQ(attachSkin(8, 2), 1);
  before.redraw();
  TestWindow after;
  const SkinLook look = lookOf(8, 2);
  {
    SCOPED_TRACE("open before");
    expectSkinned(before, look);
  }
  {
    SCOPED_TRACE("created after");
    expectSkinned(after, look);
  }
}

TEST_F(SkinLibraryTest, ButtonFacesFollowTheButtonsState) {
  ASSERT_EQ(attachSkin(5, 2), 1);
  const SkinLook look = lookOf(5, 2);
  const COLORREF face = look.colours[kButtonFace];
  const COLORREF back = look.colours[kWindowBack];
  const COLORREF halfway =
      RGB((GetRValue(face) + GetRValue(back)) / 2, (GetGValue(face) + GetGValue(back)) / 2,
          (GetBValue(face) + GetBValue(back)) / 2);
  struct Case {
    const char* name;
    void (*enter)(HWND);
    COLORREF expected;
  };
  const Case cases[] = {
      {"at rest", [](HWND) {}, face},
      {"pressed", [](HWND b) { SendMessageW(b, BM_SETSTATE, TRUE, 0); },
       look.colours[kButtonPressed]},
      {"under the pointer", [](HWND b) { SendMessageW(b, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); },
       look.colours[kButtonHot]},
      {"disabled: the face fades into the window", [](HWND b) { EnableWindow(b, FALSE); }, halfway},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    c.enter(w.button);
    // Read before any further message: the hover face lasts until the pointer's leave arrives.
    const COLORREF shown = shownColour(w.button, 12, 36);
    EXPECT_TRUE(closeTo(shown, c.expected, 12)) << hex(shown) << " vs " << hex(c.expected);
  }
}

TEST_F(SkinLibraryTest, AppliesHueSaturationAndBrightness) {
  struct Case {
    int number, variant, hue, saturation, brightness;
  };
  const Case cases[] = {{8, 2, 180, 0, 0}, {1, 1, 0, -100, 0}, {4, 2, 40, 30, -40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.variant) + " " +
                 std::to_string(c.hue) + " " + std::to_string(c.saturation) + " " +
                 std::to_string(c.brightness));
    ASSERT_EQ(attachSkin(c.number, c.variant, c.hue, c.saturation, c.brightness), 1);
    TestWindow w;
    expectSkinned(w, lookOf(c.number, c.variant, c.hue, c.saturation, c.brightness));
  }
}

TEST_F(SkinLibraryTest, ADamagedSkinIsRefusedAndWindowsKeepTheirLook) {
  const SkinFile& file = SkinFiles[7][1];
  std::string damaged(reinterpret_cast<const char*>(file.data), file.size);
  damaged[20] ^= 0x40;
  EXPECT_EQ(attach(reinterpret_cast<const unsigned char*>(damaged.data()),
                   static_cast<int>(damaged.size()), nullptr, 0, 0, 0),
            0);
  EXPECT_EQ(attach(nullptr, 0, nullptr, 0, 0, 0), 0);
  TestWindow w;
  expectUnskinned(w);
}

TEST_F(SkinLibraryTest, UnmappingTheLibraryPutsWindowsBack) {
  ASSERT_EQ(attachSkin(3, 1), 1);
  TestWindow before;
  expectSkinned(before, lookOf(3, 1));
  EXPECT_EQ(hex(currentDialogColour()), hex(lookOf(3, 1).colours[kWindowBack]));
  ASSERT_TRUE(module.freeImage());
  EXPECT_EQ(hex(currentDialogColour()), hex(systemDialogColour()));
  before.redraw();
  expectUnskinned(before);
  TestWindow after;
  expectUnskinned(after);
  ASSERT_TRUE(module.loadImage(SkinLibraryImage, SkinLibraryImageSize));  // for TearDown
}

// Windows keep the brushes they were handed (WM_CTLCOLOR* answers, GetSysColorBrush) until they
// ask again, so a skin's brush outlives the skin that replaces it: up to 16 retired brushes stay,
// the oldest going first, and all go with the library.
TEST_F(SkinLibraryTest, AReplacedBrushLivesOnUntilSixteenMoreAreRetiredOrTheLibraryGoes) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  const HBRUSH first = currentDialogBrush();
  ASSERT_TRUE(isBrush(first));
  ASSERT_EQ(attachSkin(8, 2), 1);
  EXPECT_EQ(currentDialogBrush(), first) << "the same colour keeps its brush";

  // Each attach below retires the dialog brush and perhaps the field brush: the first one is
  // safe for at least seven more, and gone once sixteen more have been retired.
  HBRUSH previous = first;
  int attaches = 0;
  for (int brightness = -3; attaches <= 16 && isBrush(first); brightness -= 3) {
    ASSERT_EQ(attachSkin(8, 2, 0, 0, brightness), 1);
    ++attaches;
    ASSERT_NE(currentDialogBrush(), previous) << "a new colour, a new brush";
    previous = currentDialogBrush();
  }
  EXPECT_GE(attaches, 8) << "retired too early";
  EXPECT_FALSE(isBrush(first)) << "never retired for good";

  const HBRUSH current = currentDialogBrush();
  ASSERT_TRUE(isBrush(current));
  ASSERT_TRUE(module.freeImage());
  EXPECT_FALSE(isBrush(current)) << "the library's brushes go with it";
  ASSERT_TRUE(module.loadImage(SkinLibraryImage, SkinLibraryImageSize));  // for TearDown
}

TEST(SkinLoadingTest, StartUpMapsTheLibraryAndApplySkinAttachesSkin8) {
  systemDialogColour();
  TestWindow w;
  MemoryModule skinModule = makeSkinModule();
  Bytes skinData;
  const Text password;
  const SkinContext skin{&skinModule, &skinData, &password};
  EXPECT_EQ(applySkin(skin, kProgramSkin, w.window, WindowShadow::Without), 0)
      << "nothing mapped yet: nothing to call";
  ASSERT_TRUE(loadSkinLibrary(skinModule));
  EXPECT_EQ(applySkin(skin, kProgramSkin, w.window, WindowShadow::Without), 1);
  const SkinFile& file = SkinFiles[7][1];
  EXPECT_EQ(skinData, Bytes(reinterpret_cast<const char*>(file.data), file.size));
  EXPECT_EQ(GetPropW(w.window, L"Halo.WndShadow"), nullptr);
  w.redraw();
  expectSkinned(w, lookOf(8, 2));

  // The launcher's call: the same skin with the shadow around the window.
  EXPECT_EQ(applySkin(skin, kProgramSkin, w.window, WindowShadow::With), 1);
  EXPECT_NE(GetPropW(w.window, L"Halo.WndShadow"), nullptr);
  // An explicit width of 0 removes it.
  EXPECT_EQ(applySkin(skin, kProgramSkin, w.window, WindowShadow::With, 2, 0), 1);
  EXPECT_EQ(GetPropW(w.window, L"Halo.WndShadow"), nullptr);
  EXPECT_TRUE(skinModule.freeImage());
}

}  // namespace
}  // namespace varnock
