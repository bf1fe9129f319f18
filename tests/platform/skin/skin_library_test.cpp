// The skin library mapped from memory: windows open before the skin is attached and windows
// created after it are drawn in the skin's colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "appearance/module/memory_module.h"
#include "appearance/skin/skin_files.h"
#include "appearance/skin/skin_format.h"
#include "platform/skinlib/skin_library_image.h"
#include "platform/module/system_module_platform.h"
#include "platform/skin/skin_loading.h"

namespace varnock {
namespace {

using namespace skinformat;
using SkinAttach = int(WINAPI*)(const unsigned char*, int, const char*, int, int, int);

const wchar_t kTestClass[] = L"VarnockSkinTestWindow";
const wchar_t kPanelClass[] = L"VarnockSkinTestPanel";

// A child that paints itself in the dialog colour it asks the system for, as the program's panels
// do.
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    return 1;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void pumpMessages() {
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

// A top-level window with a push button, a label and an edit box, as the program's forms have.
struct TestWindow {
  HWND window = nullptr;
  HWND button = nullptr;
  HWND label = nullptr;
  HWND edit = nullptr;
  HWND panel = nullptr;

  TestWindow() {
    // A button under the pointer shows its hover face; keep the pointer away from the windows.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = kTestClass;
      WNDCLASSEXW panelClass{};
      panelClass.cbSize = sizeof panelClass;
      panelClass.lpfnWndProc = panelProc;
      panelClass.hInstance = GetModuleHandleW(nullptr);
      panelClass.lpszClassName = kPanelClass;
      return RegisterClassExW(&wc) != 0 && RegisterClassExW(&panelClass) != 0;
    }();
    EXPECT_TRUE(registered);
    window = CreateWindowExW(0, kTestClass, L"skin test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40,
                             40, 320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20,
                             120, 40, window, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    label = CreateWindowExW(0, L"STATIC", L"x", WS_CHILD | WS_VISIBLE, 20, 80, 120, 24, window,
                            reinterpret_cast<HMENU>(2), nullptr, nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 160, 80, 120, 24,
                           window, reinterpret_cast<HMENU>(3), nullptr, nullptr);
    panel = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 20, 120, 120, 30, window,
                            reinterpret_cast<HMENU>(4), nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    redraw();
  }
  ~TestWindow() { DestroyWindow(window); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  void redraw() const {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
  }
};

// The colour the window shows at (x, y) of its client area, read back from what it drew.
COLORREF shownColour(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 1, 1, dc, x, y, SRCCOPY);
  const COLORREF colour = GetPixel(memory, 0, 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return colour;
}

bool closeTo(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string hex(COLORREF colour) {
  char text[16];
  wsprintfA(text, "%06lX", static_cast<unsigned long>(colour));
  return text;
}

SkinLook lookOf(int number, int variant, int hue = 0, int saturation = 0, int brightness = 0) {
  const SkinFile& file = SkinFiles[number - 1][variant - 1];
  SkinLook look{};
  EXPECT_TRUE(readSkin(file.data, file.size, look));
  for (std::uint32_t& c : look.colours) {
    c = adjustColour(c, hue, saturation, brightness);
  }
  return look;
}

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

// The system's dialog colour, as read before any skin was attached.
COLORREF systemDialogColour() {
  static const COLORREF colour = GetSysColor(COLOR_BTNFACE);
  return colour;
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

class SkinLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    systemDialogColour();
    ASSERT_TRUE(module.loadImage(SkinLibraryImage, SkinLibraryImageSize));
    attach = reinterpret_cast<SkinAttach>(module.findExport("SkinH_AttachRes"));
    ASSERT_NE(attach, nullptr);
  }
  // Detaching unhooks and unsubclasses, so the next test starts from plain windows.
  void TearDown() override { EXPECT_TRUE(module.freeImage()); }

  int attachSkin(int number, int variant, int hue = 0, int saturation = 0, int brightness = 0) {
    const SkinFile& file = SkinFiles[number - 1][variant - 1];
    return attach(file.data, static_cast<int>(file.size), nullptr, hue, saturation, brightness);
  }

  MemoryModule module{systemModulePlatform()};
  SkinAttach attach = nullptr;
};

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
