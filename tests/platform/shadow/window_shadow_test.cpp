/*
 * Drives the shadow functions with real windows and checks the outcome in window properties,
 * procedures, rectangles and pixels. A plain red popup serves as the owner, and its procedure
 * counts a probe message, which shows whether subclassing leaves the message chain whole. The
 * drawing library is started once, before the first shadow, and each test gets its own visible
 * owner. Where a result depends on delivered messages, the queue is pumped before looking. The
 * rings are checked pixel by pixel in an off-screen bitmap and more loosely on the real screen.
 */
#include "platform/shadow/window_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appearance/shadow/shadow_geometry.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock {
namespace {

// Lies in the range reserved for an application's own messages, so the system does not send it and
// the counter sees just what a test sends.
constexpr UINT kProbeMessage = WM_APP + 7;
// Pure red, a channel that the ring and screen tests leave out of their shadow colours, so a red
// pixel on screen can be told from the shadow.
constexpr COLORREF kOwnerColour = RGB(255, 0, 0);
// Shared by all owner windows of the class, so a test sets it to 0 right before it sends the
// probe.
int g_probeCount = 0;

// The unusual return value lets a test see that the answer, and not only the message, passes back
// through the subclass chain.
LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeMessage) {
    ++g_probeCount;
    return 0x1234;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The static's initialiser runs once, on the first call, because registering the same class name
// again would fail. The brush then belongs to the class and is not deleted here.
const wchar_t* ownerClass() {
  static const wchar_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ownerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(kOwnerColour);
    wc.lpszClassName = L"ShadowTestOwner";
    RegisterClassW(&wc);
    return L"ShadowTestOwner";
  }();
  return name;
}

// Lets the window system (and wine's X side) deliver what the last calls caused.
void pump(int milliseconds = 60) {
  // The loop compares through a signed difference, so a wrap of the tick counter does no harm:
  // with the end at 0x10 and the time at 0xFFFFFFF0 the difference is -32 and pumping goes on.
  const DWORD end = GetTickCount() + milliseconds;
  // The queue is emptied at least once, however short the time. The sleep inside leaves room for
  // messages that arrive later.
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (static_cast<int>(GetTickCount() - end) < 0);
}

RECT windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

HANDLE prop(HWND window, const wchar_t* name) { return GetPropW(window, name); }

// The wide call matches the wide class registration. A mismatch could return a conversion handle
// in place of the procedure's address, and the comparisons with ownerProc would fail.
WNDPROC currentProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

class WindowShadowTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any owner exists, as the shadows are drawn with the library it
  // starts.
  static void SetUpTestSuite() { startShadowDrawing(); }

  void SetUp() override { owner_ = makeOwner(WS_VISIBLE); }

  void TearDown() override {
    if (IsWindow(owner_)) {
      DestroyWindow(owner_);
    }
    pump(20);
  }

  // Pass WS_VISIBLE for a shown window or 0 for a hidden one. A popup without a frame has no
  // minimum size from a caption, so even 60 x 40 is kept as asked. The caller has to destroy the
  // window; the fixture does so only for owner_.
  HWND makeOwner(DWORD visible, int left = 200, int top = 150, int width = 240, int height = 160) {
    HWND window = CreateWindowExW(0, ownerClass(), L"owner", WS_POPUP | visible, left, top, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pump();
    return window;
  }

  HWND owner_ = nullptr;
};

TEST_F(WindowShadowTest, StartingTheDrawingLibraryTwiceKeepsTheFirstToken) {
  // The token is not 0 because the suite's setup has already started the library; the call below
  // is therefore the second one.
  const ULONG_PTR token = g_shadowGdiplusToken;
  ASSERT_NE(token, 0u);
  startShadowDrawing();
  EXPECT_EQ(g_shadowGdiplusToken, token);
}

TEST_F(WindowShadowTest, SetsTheShadowWindowAndItsProperties) {
  // The middle row calls the overload without a size and expects the default to be stored.
  const struct {
    bool sizeGiven;
    int size;
    COLORREF colour;
  } cases[] = {{true, 3, RGB(90, 90, 90)},
               {false, kDefaultShadowSize, RGB(10, 20, 30)},
               {true, 12, RGB(0, 128, 255)}};
  for (const auto& c : cases) {
    // Each round has its own owner, so no property or subclass carries over, and the owner can be
    // destroyed at the end of the round.
    test::UniqueWindow ownerWindow(makeOwner(WS_VISIBLE));
    HWND owner = ownerWindow.get();
    ASSERT_TRUE(c.sizeGiven ? setWindowShadow(owner, c.colour, c.size)
                            : setWindowShadow(owner, c.colour));
    HWND shadow = static_cast<HWND>(prop(owner, L"Halo.WndShadow"));
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_EQ(shadowWindowOf(owner), shadow);
    EXPECT_EQ(GetWindow(shadow, GW_OWNER), owner);
    // Window properties hold handles, so the colour and the size are stored as numbers in handle
    // form and cast back here.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(prop(shadow, L"Halo.WndShadow.Color")), c.colour);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(prop(shadow, L"Halo.WndShadow.Size")), c.size);
    // The procedure found before subclassing is kept on the owner. Forwarding messages and later
    // removal both depend on it.
    EXPECT_EQ(prop(owner, L"Halo.WndShadow.Proc"), reinterpret_cast<HANDLE>(&ownerProc));
    EXPECT_EQ(currentProc(owner), &shadowOwnerProc);

    const LONG_PTR exStyle = GetWindowLongPtrW(shadow, GWL_EXSTYLE);
    // Layered gives the window opacity per pixel, and transparent lets the mouse reach what lies
    // beneath. Masking both and comparing requires the two together.
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_TRUE(GetWindowLongPtrW(shadow, GWL_STYLE) & WS_POPUP);
    wchar_t className[64] = {};
    GetClassNameW(shadow, className, 64);
    // Either window class is accepted, so the test does not depend on whether SysShadow can be
    // used on the system.
    EXPECT_TRUE(std::wstring(className) == L"SysShadow" || _wcsicmp(className, L"Static") == 0)
        << "class " << std::string(className, className + wcslen(className));
    // The shadow never takes clicks or the keyboard from its owner.
    EXPECT_NE(GetActiveWindow(), shadow);

    // Destroying an owner makes the system destroy the windows it owns, so the shadow must be gone
    // without a call to remove it.
    ownerWindow.reset();
    pump(20);
    EXPECT_FALSE(IsWindow(shadow)) << "the shadow goes with its owner";
  }
}

TEST_F(WindowShadowTest, NothingHappensForSomethingThatIsNotAWindow) {
  // A handle that was valid once, as opposed to null: it tests that the window is checked and not
  // merely the value.
  HWND gone = makeOwner(0);
  DestroyWindow(gone);
  for (HWND notAWindow : {static_cast<HWND>(nullptr), gone}) {
    EXPECT_FALSE(setWindowShadow(notAWindow, RGB(1, 2, 3), 3));
    EXPECT_FALSE(setWindowShadow(notAWindow, RGB(1, 2, 3)));
    EXPECT_FALSE(setWindowShadow(notAWindow, RGB(1, 2, 3), 0));
  }
  // These have no result to compare; they must simply return when the owner no longer exists.
  placeShadow(gone);
  paintShadow(gone, 0, 0);
}

TEST_F(WindowShadowTest, ASecondCallUpdatesWithoutSubclassingTwice) {
  ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 3));
  HWND shadow = shadowWindowOf(owner_);
  ASSERT_TRUE(setWindowShadow(owner_, RGB(0, 0, 200), 6));
  EXPECT_EQ(shadowWindowOf(owner_), shadow) << "one shadow window per owner";
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(prop(shadow, L"Halo.WndShadow.Color")), RGB(0, 0, 200));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(prop(shadow, L"Halo.WndShadow.Size")), 6);
  EXPECT_EQ(prop(owner_, L"Halo.WndShadow.Proc"), reinterpret_cast<HANDLE>(&ownerProc));

  // Had the shadow subclassed twice, its procedure would be its own previous one and every
  // message would loop; once, each message reaches the window's procedure exactly once.
  g_probeCount = 0;
  EXPECT_EQ(SendMessageW(owner_, kProbeMessage, 0, 0), 0x1234);
  EXPECT_EQ(g_probeCount, 1);

  // Nothing is pumped before these reads, so the second call itself must have placed the shadow:
  // the owner's left edge is 200 and the shadow's 194.
  const RECT rect = windowRect(shadow);
  const RECT ownerRect = windowRect(owner_);
  EXPECT_EQ(rect.left, ownerRect.left - 6) << "the new width applies at once";
}

TEST_F(WindowShadowTest, SizeZeroOrLessRemovesTheShadowAndRestoresTheProcedure) {
  // Each round sets a shadow again on the same owner, which also shows that a removal leaves it
  // fit for a new one.
  for (int size : {0, -1, -100}) {
    ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 3));
    HWND shadow = shadowWindowOf(owner_);
    // False here means that no shadow is present afterwards; it is the normal result of a removal.
    EXPECT_FALSE(setWindowShadow(owner_, RGB(90, 90, 90), size));
    EXPECT_FALSE(IsWindow(shadow));
    EXPECT_EQ(prop(owner_, L"Halo.WndShadow"), nullptr);
    EXPECT_EQ(prop(owner_, L"Halo.WndShadow.Proc"), nullptr);
    EXPECT_EQ(currentProc(owner_), &ownerProc) << "size " << size;
    g_probeCount = 0;
    SendMessageW(owner_, kProbeMessage, 0, 0);
    EXPECT_EQ(g_probeCount, 1);
  }
  // A window that never had a shadow only gets nothing removed.
  const test::UniqueWindow plain(makeOwner(WS_VISIBLE));
  EXPECT_FALSE(setWindowShadow(plain.get(), RGB(90, 90, 90), 0));
  EXPECT_EQ(currentProc(plain.get()), &ownerProc);
  EXPECT_EQ(prop(plain.get(), L"Halo.WndShadow"), nullptr);
}

// Stands for a subclass that other code installs above the shadow's. It finds the next procedure
// in a window property, as the shadow does.
LRESULT CALLBACK laterSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"ShadowTest.Later"));
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowShadowTest, RemovalUnderAnotherSubclassKeepsTheChainWhole) {
  ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 3));
  const LONG_PTR ours = GetWindowLongPtrW(owner_, GWLP_WNDPROC);
  // The property is set before the procedure is installed, since the procedure reads it for each
  // message it gets.
  SetPropW(owner_, L"ShadowTest.Later", reinterpret_cast<HANDLE>(ours));
  SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&laterSubclassProc));

  // The shadow's procedure is no longer on top. Putting the window's own procedure back would cut
  // the later subclass out, so removal must leave the top entry alone.
  EXPECT_FALSE(setWindowShadow(owner_, RGB(90, 90, 90), 0));
  EXPECT_EQ(currentProc(owner_), &laterSubclassProc);
  g_probeCount = 0;
  EXPECT_EQ(SendMessageW(owner_, kProbeMessage, 0, 0), 0x1234);
  EXPECT_EQ(g_probeCount, 1) << "messages still reach the window's own procedure";

  // A new shadow reuses the procedure that stayed in the chain.
  ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 4));
  // Subclassing again would save laterSubclassProc as the previous procedure while that one still
  // calls the shadow's, and messages would go round in a circle.
  EXPECT_EQ(currentProc(owner_), &laterSubclassProc);
  // The move proves that the procedure left in the chain acts for the new shadow: the owner goes
  // to 260 and the shadow to 256.
  SetWindowPos(owner_, nullptr, 260, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(windowRect(shadowWindowOf(owner_)).left, windowRect(owner_).left - 4);
  RemovePropW(owner_, L"ShadowTest.Later");
  SetWindowLongPtrW(owner_, GWLP_WNDPROC, ours);
}

TEST_F(WindowShadowTest, FollowsTheOwnerWhenItMovesAndResizes) {
  const struct {
    int size;
    int left, top, width, height;
  } cases[] = {
      {3, 300, 220, 240, 160}, {3, 40, 60, 320, 90}, {9, 120, 130, 150, 150}, {1, 500, 90, 60, 40}};
  // The shadow is set first and the owner moved afterwards, so the rectangles show the reaction to
  // the move. For the first row they are 297, 217, 543 and 383.
  for (const auto& c : cases) {
    ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), c.size));
    SetWindowPos(owner_, nullptr, c.left, c.top, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    const RECT ownerRect = windowRect(owner_);
    // Makes sure the window system granted the requested place and width, so that a failure below
    // concerns the shadow.
    ASSERT_EQ(ownerRect.left, c.left);
    ASSERT_EQ(ownerRect.right - ownerRect.left, c.width);
    HWND shadow = shadowWindowOf(owner_);
    EXPECT_TRUE(IsWindowVisible(shadow));
    const RECT rect = windowRect(shadow);
    EXPECT_EQ(rect.left, c.left - c.size);
    EXPECT_EQ(rect.top, c.top - c.size);
    EXPECT_EQ(rect.right, c.left + c.width + c.size);
    EXPECT_EQ(rect.bottom, c.top + c.height + c.size);
  }
}

TEST_F(WindowShadowTest, HiddenWhileTheOwnerIsHiddenMaximisedOrMinimised) {
  ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 3));
  HWND shadow = shadowWindowOf(owner_);
  const RECT before = windowRect(owner_);
  const struct {
    int show;
    bool shadowVisible;
  } steps[] = {{SW_MAXIMIZE, false}, {SW_RESTORE, true}, {SW_MINIMIZE, false},
               {SW_RESTORE, true},   {SW_HIDE, false},   {SW_SHOWNOACTIVATE, true}};
  for (const auto& step : steps) {
    ShowWindow(owner_, step.show);
    pump(150);
    // IsWindowVisible promises only a nonzero value for yes, so it is turned into a bool before
    // the comparison.
    EXPECT_EQ(IsWindowVisible(shadow) != FALSE, step.shadowVisible)
        << "after ShowWindow " << step.show;
    EXPECT_NE(GetActiveWindow(), shadow) << "after ShowWindow " << step.show;
    if (step.shadowVisible) {
      const RECT ownerRect = windowRect(owner_);
      // Restoring must bring the owner back to its old place, or the shadow's edges would be
      // measured against a window that moved.
      EXPECT_EQ(ownerRect.left, before.left);
      const RECT rect = windowRect(shadow);
      EXPECT_EQ(rect.left, ownerRect.left - 3);
      EXPECT_EQ(rect.bottom, ownerRect.bottom + 3);
    }
  }
}

TEST_F(WindowShadowTest, AHiddenOwnerGetsAHiddenShadowThatAppearsWithIt) {
  const test::UniqueWindow hiddenOwner(makeOwner(0, 320, 200, 200, 120));
  HWND hidden = hiddenOwner.get();
  ASSERT_TRUE(setWindowShadow(hidden, RGB(90, 90, 90), 3));
  HWND shadow = shadowWindowOf(hidden);
  ASSERT_TRUE(IsWindow(shadow));
  EXPECT_FALSE(IsWindowVisible(shadow));
  ShowWindow(hidden, SW_SHOWNOACTIVATE);
  pump();
  EXPECT_TRUE(IsWindowVisible(shadow));
  const RECT rect = windowRect(shadow);
  // The owner spans 320 to 520 across and 200 to 320 down; a width of 3 on each side gives these
  // four edges.
  EXPECT_EQ(rect.left, 317);
  EXPECT_EQ(rect.top, 197);
  EXPECT_EQ(rect.right, 523);
  EXPECT_EQ(rect.bottom, 323);
}

// A 32-bit DIB section selected into a memory DC, to draw the rings into and read them back.
struct Canvas {
  Canvas(int width, int height, bool topDown) : width(width), height(height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one; a positive one stores the rows
    // from the bottom up. Drawing has to cope with both.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    rowOrder = topDown ? 1 : -1;
  }
  // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is still
  // selected.
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // A copy would hold the same handles, and both destructors would delete them.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Pixel (x, y) counted from the top left, as 0xAARRGGBB.
  std::uint32_t at(int x, int y) const {
    // In a bottom-up bitmap of height 40, y = 0 is found in row 39. Rows of 32-bit pixels need no
    // padding, so row * width is the exact start.
    const int row = rowOrder > 0 ? y : height - 1 - y;
    return static_cast<const std::uint32_t*>(bits)[row * width + x];
  }

  int width;
  int height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The pixels belong to the bitmap and go away with it. Null after construction means the bitmap
  // could not be created.
  void* bits = nullptr;
  int rowOrder = 1;
};

int alphaOf(std::uint32_t argb) { return static_cast<int>(argb >> 24); }

TEST_F(WindowShadowTest, RingsAreDrawnOutsideTheOwnerAreaOnlyAndDarkenInwards) {
  const struct {
    int size;
    COLORREF colour;
    bool topDown;
  } cases[] = {{3, RGB(0, 255, 0), true},
               {5, RGB(0, 255, 0), false},
               {9, RGB(0, 0, 255), true},
               {1, RGB(0, 255, 0), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    ASSERT_TRUE(setWindowShadow(owner_, c.colour, c.size));
    HWND shadow = shadowWindowOf(owner_);
    const int width = 60;
    const int height = 40;
    // The canvas has its own size, unrelated to the shadow window's, since the drawing takes width
    // and height as arguments and only the colour and ring count from the window.
    Canvas canvas(width, height, c.topDown);
    ASSERT_NE(canvas.bits, nullptr);
    ASSERT_TRUE(drawShadowRings(shadow, canvas.dc, width, height));

    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // With size 3 on 60 x 40 the inner area is x 3 to 56 and y 3 to 36; everything else
        // belongs to the rings.
        const bool inner = x >= c.size && x < width - c.size && y >= c.size && y < height - c.size;
        const std::uint32_t pixel = canvas.at(x, y);
        if (inner) {
          ASSERT_EQ(pixel, 0u) << "owner area must stay fully transparent at " << x << "," << y;
          continue;
        }
        // Premultiplied: no channel above the alpha, and only the shadow colour's channels lit.
        const int alpha = alphaOf(pixel);
        ASSERT_GT(alpha, 0) << x << "," << y;
        ASSERT_LE(alpha, 150) << x << "," << y;
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        const int blue = pixel & 0xFF;
        ASSERT_LE(std::max({red, green, blue}), alpha) << x << "," << y;
        // None of the table's colours has red, so this needs no condition, unlike green and blue.
        ASSERT_EQ(red, 0);
        if (GetGValue(c.colour) == 0) {
          ASSERT_EQ(green, 0);
        }
        if (GetBValue(c.colour) == 0) {
          ASSERT_EQ(blue, 0);
        }
      }
    }
    // Along the middle of each side the opacity rises from the border towards the owner.
    for (int ring = 2; ring <= c.size; ++ring) {
      EXPECT_GT(alphaOf(canvas.at(ring - 1, height / 2)), alphaOf(canvas.at(ring - 2, height / 2)));
      EXPECT_GT(alphaOf(canvas.at(width / 2, height - ring)),
                alphaOf(canvas.at(width / 2, height - ring + 1)));
    }
  }
}

TEST_F(WindowShadowTest, DrawingNeedsAShadowWidthAnd32BitPixels) {
  ASSERT_TRUE(setWindowShadow(owner_, RGB(90, 90, 90), 3));
  HWND shadow = shadowWindowOf(owner_);
  Canvas canvas(30, 20, true);
  EXPECT_FALSE(drawShadowRings(shadow, canvas.dc, 0, 20));
  EXPECT_FALSE(drawShadowRings(shadow, canvas.dc, 31, 20)) << "larger than the bitmap";
  // The width is a property of the shadow window and not of its owner, so passing the owner finds
  // none.
  EXPECT_FALSE(drawShadowRings(owner_, canvas.dc, 30, 20)) << "a window without width";
  HDC plain = CreateCompatibleDC(nullptr);  // holds a 1x1 monochrome bitmap
  EXPECT_FALSE(drawShadowRings(shadow, plain, 30, 20));
  DeleteDC(plain);
}

// The screen as the user sees it, as 0x00RRGGBB per pixel.
std::vector<std::uint32_t> captureScreen(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Top-down, so that the pixel at (x, y) of the area is simply element y * width + x of the
  // result.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GDI may batch its calls; the flush makes sure the copy is finished before the memory is read
  // directly.
  GdiFlush();
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The top byte has no defined meaning for screen pixels and is cleared, so that colours can be
    // compared as whole numbers.
    pixels[i] = static_cast<const std::uint32_t*>(bits)[i] & 0x00FFFFFF;
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST_F(WindowShadowTest, OnScreenTheOwnerShowsThroughAndTheShadowLiesAroundIt) {
  // Bright shadow colours, so that their pixels cannot be mistaken for the red owner or the dark
  // desktop. Without a compositor only "covered or not" is reliable, not the blend. The second
  // colour comes from a second call on the same owner and shows after the next move.
  const struct {
    COLORREF colour;
    int litShift;   // the screen pixel's channel (0x00RRGGBB) the colour lights
    int darkShift;  // the channel of the other shadow colour, which must stay dark
    int left;
  } steps[] = {{RGB(0, 255, 0), 8, 0, 220}, {RGB(0, 0, 255), 0, 8, 240}};
  for (const auto& step : steps) {
    ASSERT_TRUE(setWindowShadow(owner_, step.colour, 4));
    // Raised to the top so that no other window covers the captured area, without activating it.
    SetWindowPos(owner_, HWND_TOP, step.left, 180, 200, 120, SWP_NOACTIVATE);
    pump(300);
    // The capture uses the shadow's rectangle, so the owner begins at (4, 4). The area is 208 x
    // 128, and its bottom is 180 + 120 + 4 = 304.
    const RECT area = windowRect(shadowWindowOf(owner_));
    ASSERT_EQ(area.left, step.left - 4);
    ASSERT_EQ(area.bottom, 304);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const std::vector<std::uint32_t> pixels = captureScreen(area);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };

    // Every seventh pixel each way is a sample of the owner's area; a shadow that covered it would
    // change its pure red.
    for (int y = 4; y < height - 4; y += 7) {
      for (int x = 4; x < width - 4; x += 7) {
        ASSERT_EQ(at(x, y), 0x00FF0000u) << "owner covered at " << x << "," << y;
      }
    }
    // The band around the owner carries the shadow's colour and nothing of the owner's.
    const struct {
      int x, y;
    } band[] = {{3, height / 2},         {width - 4, height / 2}, {width / 2, 3},
                {width / 2, height - 4}, {0, height / 3},         {width / 3, 0}};
    for (const auto& p : band) {
      const std::uint32_t pixel = at(p.x, p.y);
      SCOPED_TRACE(::testing::Message()
                   << std::hex << pixel << std::dec << " at " << p.x << "," << p.y);
      EXPECT_GT((pixel >> step.litShift) & 0xFF, 0u);
      EXPECT_EQ((pixel >> step.darkShift) & 0xFF, 0u);
      EXPECT_EQ((pixel >> 16) & 0xFF, 0u);
    }
  }
}

}  // namespace
}  // namespace varnock
