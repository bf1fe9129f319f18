// The label and button decorators on real windows: ticks, wrapping, attach rules, letting go
// of a destroyed window, the faces and the busy indicator as drawn, and no leaked handles.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/gdi_owners.h"
#include "platform/decor/button_decorator.h"
#include "platform/decor/label_decorator.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock {
namespace {

// The labels have no border, so this is also their client size, and the pixel checks can index by
// y * kLabelWidth + x.
constexpr int kLabelWidth = 232;
constexpr int kLabelHeight = 24;

// Handles what is queued and returns without waiting. Timer messages reach a window only through a
// loop like this one, so the decorators' own timers stand still unless a test pumps.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps messages until done() holds or the time is over.
template <typename Done>
bool pumpUntil(Done done, DWORD milliseconds = 5000) {
  // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and a now
  // of 0x10 give 0x20, or 32 ms.
  const DWORD start = GetTickCount();
  // The condition is tested before the clock, so one that came true in the last pump still counts
  // after the time is over.
  while (!done()) {
    if (GetTickCount() - start > milliseconds) return false;
    pump();
    Sleep(5);
  }
  return true;
}

// A visible popup that hosts the controls. Destroying it destroys its children too, so tests need
// not remove their controls. Decorators declared after it are destroyed first, while their windows
// may still be alive.
class Parent {
 public:
  Parent() {
    window_ = CreateWindowExW(0, L"STATIC", L"decorated", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Parent() { DestroyWindow(window_); }
  HWND label(const wchar_t* text, int top = 0) {
    return CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE, 0, top, kLabelWidth,
                           kLabelHeight, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  HWND button(const wchar_t* text) {
    return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 200,
                           32, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// Pixels of `control`'s client size that `draw` puts into a memory DC.
template <typename Draw>
std::vector<COLORREF> pixelsOf(HWND control, Draw draw) {
  RECT r{};
  GetClientRect(control, &r);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = r.right;
  // A negative height stores the rows from the top down, so pixel (x, y) is at y * width + x. At
  // 32 bits per pixel the rows need no padding.
  info.bmiHeader.biHeight = -r.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc, r);
  // GDI may hold drawing calls back in a batch. Without the flush the bitmap's memory could be
  // read before the drawing has reached it.
  GdiFlush();
  std::vector<COLORREF> pixels;
  const auto* p = static_cast<const DWORD*>(bits);
  for (int i = 0; i < r.right * r.bottom; ++i) {
    const DWORD v = p[i];  // 0x00RRGGBB
    // COLORREF has red in its low byte, the bitmap has blue there: 0x003A90D2 is read as RGB(58,
    // 144, 210), which is stored as 0x00D2903A. The masks drop the unused top byte.
    pixels.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
  }
  // The bitmap has to leave the DC before it can be deleted. The handle count test runs through
  // here as well, so an object left behind would show up there.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// What the control paints, captured through its erase-background answer.
std::vector<COLORREF> capture(HWND control) {
  return pixelsOf(control, [control](HDC dc, const RECT&) {
    // The message is sent straight to the control with the memory DC, so the picture does not
    // depend on which part of the window is due for repainting, and the screen is not what gets
    // read.
    SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  });
}

// What the control shows on the screen now.
std::vector<COLORREF> onScreen(HWND control) {
  return pixelsOf(control, [control](HDC dc, const RECT& r) {
    HDC window = GetDC(control);
    BitBlt(dc, 0, 0, r.right, r.bottom, window, 0, 0, SRCCOPY);
    ReleaseDC(control, window);
  });
}

// Steps a decorator at once by sending it the timer message with id 100, which both kinds take as
// their own tick. Sending does not read the message queue, so no real timer step slips in between
// and tests can count ticks exactly.
void tick(HWND window) { SendMessageW(window, WM_TIMER, 100, 0); }

TEST(LabelDecorator, TextEntersFromTheRightAndMovesFivePixelsPerTickThenWraps) {
  Parent parent;
  HWND label = parent.label(L"本软件完全免费");
  LabelDecorator decorator;
  ASSERT_EQ(decorator.attach(label, 0, 0), 1);
  decorator.setInset(5);
  UpdateWindow(label);
  // The pixels are dropped here; the paint is wanted so that the text has been measured before
  // textRect() is read.
  capture(label);
  const DecorRect start = decorator.textRect();
  ASSERT_GT(start.width(), 0);
  // The start place is the inner edge of the inset: 232 - 5 = 227. One tick then takes it to 222.
  EXPECT_EQ(start.left, kLabelWidth - 5);
  tick(label);
  EXPECT_EQ(decorator.textRect().left, start.left - 5);
  EXPECT_EQ(decorator.textRect().width(), start.width());
  // Tick until the text has left past the inset: it comes back in at the right edge.
  int ticks = 1;
  // After the first tick left is 222 and falls by 5 each time, so the condition holds until the
  // wrap moves the text back to the right. The limit of 1000 ends the loop if that never happens.
  while (decorator.textRect().left <= start.left - 5 && ticks < 1000) {
    tick(label);
    ++ticks;
  }
  // The text re-enters at the full width, 232, and not at 227 where it first started.
  EXPECT_EQ(decorator.textRect().left, kLabelWidth);
  EXPECT_LT(ticks, 1000);
  // The label's own timer moves it too.
  const int before = decorator.textRect().left;
  // No tick() is sent here, so only a real timer delivered by the pump can move the text.
  EXPECT_TRUE(pumpUntil([&] { return decorator.textRect().left < before; }));
  EXPECT_TRUE(decorator.scrolling());
  EXPECT_EQ(decorator.intervalMs(), 100);
}

TEST(LabelDecorator, NegativeInsetIsZero) {
  LabelDecorator decorator;
  decorator.setInset(-3);
  EXPECT_EQ(decorator.inset(), 0);
  decorator.setInset(7);
  EXPECT_EQ(decorator.inset(), 7);
}

TEST(LabelDecorator, NewTextOrFontIsLaidOutAnewFromTheStart) {
  // The font outlives the label, which the parent takes with it.
  const UniqueFont big(
      CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  Parent parent;
  HWND label = parent.label(L"短");
  LabelDecorator decorator;
  ASSERT_EQ(decorator.attach(label, 0, 0), 1);
  capture(label);
  const int shortWidth = decorator.textRect().width();
  // Three ticks take the text 15 pixels away from its start place; otherwise the check that new
  // text returns there would prove nothing.
  for (int i = 0; i < 3; ++i) tick(label);
  SetWindowTextW(label, L"一段长得多的通知文字");
  capture(label);
  EXPECT_GT(decorator.textRect().width(), shortWidth);
  EXPECT_EQ(decorator.textRect().left, kLabelWidth) << "back at its start place";
  const int before = decorator.textRect().height();
  // FALSE asks the label for no redraw, so the capture that follows supplies the paint.
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), FALSE);
  capture(label);
  EXPECT_GT(decorator.textRect().height(), before) << "measured in the label's new font";
}

// A tick draws straight onto the screen from what the last paint prepared; it must show what a
// full paint of the same moment shows, the inset's clipping and the pressed offset included.
TEST(Decorators, WhatATickShowsIsWhatAPaintShows) {
  Parent parent;
  HWND label = parent.label(L"本软件完全免费");
  HWND button = parent.button(L"更新");
  LabelDecorator labelDecorator;
  ButtonDecorator buttonDecorator;
  ASSERT_EQ(labelDecorator.attach(label, 0, 0), 1);
  ASSERT_EQ(buttonDecorator.attach(button, 0, 0), 1);
  labelDecorator.setInset(5);
  buttonDecorator.setBusy(1);
  UpdateWindow(parent.get());
  // At 227 the text still lies wholly within the inset frame and is clipped, so this picture shows
  // the background alone.
  const std::vector<COLORREF> still = onScreen(label);
  // Ticks into the text's way in, through the middle, and across the inset at the left edge.
  int ticks = 0;
  // The counts add up to 1, 3, 23, 48 and 58 ticks, which put left at 222, 212, 112, -13 and -63
  // as long as the text has not wrapped.
  for (int more : {1, 2, 20, 25, 10}) {
    for (int i = 0; i < more; ++i) tick(label);
    ticks += more;
    // The screen is read before capture() runs the paint code, so the picture is the one the tick
    // itself left.
    const std::vector<COLORREF> shown = onScreen(label);
    EXPECT_EQ(shown, capture(label)) << "label after " << ticks << " ticks";
    EXPECT_NE(shown, still) << "the label did change";
    // The inset frame shows the background only.
    for (int y = 0; y < kLabelHeight; ++y) {
      for (int x = 0; x < kLabelWidth; ++x) {
        // With an inset of 5 the frame is columns 0 to 4 and 227 to 231, and rows 0 to 4 and 19 to
        // 23.
        const bool frame = x < 5 || y < 5 || x >= kLabelWidth - 5 || y >= kLabelHeight - 5;
        if (!frame) continue;
        // ASSERT ends the test at the first wrong pixel instead of reporting thousands of them.
        ASSERT_EQ(shown[static_cast<std::size_t>(y * kLabelWidth + x)], shown[0])
            << "inset pixel " << x << "," << y << " after " << ticks << " ticks";
      }
    }
  }
  for (bool pressed : {false, true}) {
    if (pressed) {
      SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
      // Paints the pressed face now, so that the picture taken before the tick already has it and
      // the difference afterwards is the indicator's step.
      UpdateWindow(button);
    }
    for (int i = 0; i < 3; ++i) {
      const std::vector<COLORREF> before = onScreen(button);
      tick(button);
      const std::vector<COLORREF> shown = onScreen(button);
      EXPECT_EQ(shown, capture(button))
          << (pressed ? "pressed" : "normal") << " button, tick " << i;
      EXPECT_NE(shown, before) << "the indicator did step";
    }
  }
}

// The text is drawn once and then copied: a new text or font must be drawn anew, so the label
// looks like one that had them from the start.
TEST(LabelDecorator, NewTextOrFontShowsLikeALabelThatHadThemFromTheStart) {
  const UniqueFont font(
      CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  HFONT big = font.get();
  Parent parent;
  struct Case {
    const char* name;
    bool newFont;
  } cases[] = {{"new text", false}, {"new font", true}};
  for (const Case& c : cases) {
    // Each case's labels go before the next case's take their places.
    const test::UniqueWindow changedLabel(parent.label(L"旧的通知"));
    // Apart from each other: the screen holds one picture of a place.
    const test::UniqueWindow freshLabel(
        parent.label(c.newFont ? L"旧的通知" : L"新的通知文字", 100));
    HWND changed = changedLabel.get();
    HWND fresh = freshLabel.get();
    // Set before the decorator is attached, so the fresh label's decorator has no earlier font to
    // forget.
    if (c.newFont) SendMessageW(fresh, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    LabelDecorator changedDecorator;
    LabelDecorator freshDecorator;
    ASSERT_EQ(changedDecorator.attach(changed, 0, 0), 1);
    ASSERT_EQ(freshDecorator.attach(fresh, 0, 0), 1);
    UpdateWindow(parent.get());
    // Only the changed label moves here, which puts it 40 pixels ahead. The new text or font must
    // send it back to its start, or the twelve shared ticks below would leave the two labels
    // apart.
    for (int i = 0; i < 8; ++i) tick(changed);
    if (c.newFont) {
      SendMessageW(changed, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    } else {
      SetWindowTextW(changed, L"新的通知文字");
    }
    UpdateWindow(parent.get());
    for (int i = 0; i < 12; ++i) {
      tick(changed);
      tick(fresh);
    }
    EXPECT_EQ(onScreen(changed), onScreen(fresh)) << c.name;
    EXPECT_EQ(changedDecorator.textRect(), freshDecorator.textRect()) << c.name;
  }
}

TEST(LabelDecorator, HoverPausesAndLeavingResumesWhenAsked) {
  Parent parent;
  HWND label = parent.label(L"通知");
  LabelDecorator decorator;
  ASSERT_EQ(decorator.attach(label, 0, 0), 1);
  // The hover and leave messages are sent by hand, so the result does not hang on where the real
  // mouse pointer is.
  SendMessageW(label, WM_MOUSEHOVER, 0, 0);
  EXPECT_TRUE(decorator.scrolling()) << "without pause on hover it goes on";
  decorator.setPauseOnHover(1);
  SendMessageW(label, WM_MOUSEHOVER, 0, 0);
  EXPECT_FALSE(decorator.scrolling());
  SendMessageW(label, WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(decorator.scrolling());
}

// A later subclasser of the label, to see that letting go does not cut it out.
LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
  // WM_NCDESTROY is the last message a window receives. The data is the address of the test's
  // counter, which therefore has to outlive the window.
  if (message == WM_NCDESTROY) ++*reinterpret_cast<int*>(data);
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST(Decorators, RefuseDeadOrSecondWindowsAndLetGoOfDestroyedOnes) {
  Parent parent;
  LabelDecorator label;
  ButtonDecorator button;
  HWND deadLabel = parent.label(L"a");
  HWND deadButton = parent.button(L"b");
  // These handles are not null but no longer name a window, which is a different case from the
  // nullptr tried below.
  DestroyWindow(deadLabel);
  DestroyWindow(deadButton);
  EXPECT_EQ(label.attach(deadLabel), 0);
  EXPECT_EQ(button.attach(deadButton), 0);
  EXPECT_EQ(label.attach(nullptr), 0);

  HWND firstLabel = parent.label(L"一");
  HWND firstButton = parent.button(L"一");
  ASSERT_EQ(label.attach(firstLabel), 1);
  ASSERT_EQ(button.attach(firstButton), 1);
  HWND secondLabel = parent.label(L"二");
  HWND secondButton = parent.button(L"二");
  EXPECT_EQ(label.attach(secondLabel), 0) << "one live label at a time";
  EXPECT_EQ(button.attach(secondButton), 0);

  int labelDestroyed = 0;
  int buttonDestroyed = 0;
  // Subclass procedures run from the newest to the oldest, so countingProc sees each message first
  // and passes it on to the decorator, which lets go while that call is still under way.
  SetWindowSubclass(firstLabel, countingProc, 7, reinterpret_cast<DWORD_PTR>(&labelDestroyed));
  SetWindowSubclass(firstButton, countingProc, 7, reinterpret_cast<DWORD_PTR>(&buttonDestroyed));
  DestroyWindow(firstLabel);
  DestroyWindow(firstButton);
  EXPECT_EQ(labelDestroyed, 1) << "the later subclasser still sees the end of its window";
  EXPECT_EQ(buttonDestroyed, 1);
  // The same window that was refused above is accepted now, so a refused attach must leave nothing
  // behind.
  EXPECT_EQ(label.attach(secondLabel), 1) << "free again once its label is gone";
  EXPECT_EQ(button.attach(secondButton), 1);
  capture(secondLabel);
  EXPECT_EQ(label.textRect().left, kLabelWidth) << "the new label starts at its start place";
}

TEST(ButtonDecorator, BusyIndicatorStepsEvery180Milliseconds) {
  Parent parent;
  HWND button = parent.button(L"更新");
  ButtonDecorator decorator;
  ASSERT_EQ(decorator.attach(button, 0, 0), 1);
  EXPECT_EQ(decorator.phase(), 1);
  EXPECT_FALSE(decorator.busy());
  decorator.setBusy(1);
  int steps = 0;
  // Starts from the current phase, so only a change made after this point counts as a step.
  int last = decorator.phase();
  const DWORD start = GetTickCount();
  ASSERT_TRUE(pumpUntil(
      [&] {
        if (decorator.phase() != last) {
          last = decorator.phase();
          ++steps;
        }
        return steps == 10;
      },
      10000));
  const DWORD elapsed = GetTickCount() - start;
  // Ten steps of 180 ms take 1800 ms, and 1760 to 2700 ms are accepted. The small allowance below
  // is for the coarse tick count, the larger one above for a busy machine.
  EXPECT_GE(elapsed, 10u * 180u - 40u);
  EXPECT_LE(elapsed, 10u * 180u + 900u);
  decorator.setBusy(0);
  const int stopped = decorator.phase();
  // The condition never holds, so this simply pumps for 400 ms. That is longer than two steps,
  // enough for a timer still turning the indicator to show.
  pumpUntil([] { return false; }, 400);
  EXPECT_EQ(decorator.phase(), stopped) << "off stops the turning";
}

std::size_t countColour(const std::vector<COLORREF>& pixels, COLORREF colour) {
  std::size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (COLORREF p : pixels) n += p == colour;
  return n;
}

TEST(ButtonDecorator, FacesDifferAndTheStrongestSquareMovesInTheAccentColour) {
  Parent parent;
  HWND button = parent.button(L"更新");
  ButtonDecorator decorator;
  ASSERT_EQ(decorator.attach(button, 0, 0), 1);
  const std::vector<COLORREF> normal = capture(button);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  EXPECT_EQ(decorator.state(), kFacePressed);
  const std::vector<COLORREF> pressed = capture(button);
  EXPECT_NE(normal, pressed);
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  // The point (20, 10) lies inside the 200 by 32 button, so letting go there leaves it hot; only
  // the leave message brings the normal face back.
  EXPECT_EQ(decorator.state(), kFaceHot);
  SendMessageW(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(capture(button), normal);
  // EnableWindow sends its notice to the button before it returns, so the new state can be read
  // without pumping.
  EnableWindow(button, FALSE);
  EXPECT_EQ(decorator.state(), kFaceDisabled);
  EXPECT_NE(capture(button), normal);
  EnableWindow(button, TRUE);

  const COLORREF accent = decorator.accentColor();
  EXPECT_EQ(accent, RGB(58, 144, 210));
  // With no accent pixel on the idle face, any that are counted later must come from the
  // indicator.
  EXPECT_EQ(countColour(normal, accent), 0u) << "no indicator while not busy";
  decorator.setBusy(1);
  const std::vector<COLORREF> first = capture(button);
  EXPECT_GT(countColour(first, accent), 0u) << "the strongest square is the pure accent colour";
  tick(button);
  const std::vector<COLORREF> second = capture(button);
  EXPECT_GT(countColour(second, accent), 0u);
  EXPECT_NE(first, second);
}

TEST(Decorators, AttachAndDestroyCyclesLeakNoHandles) {
  Parent parent;
  // Both decorators outlive the windows of a cycle. The next attach succeeds only because
  // destroying the old windows freed them.
  LabelDecorator label;
  ButtonDecorator button;
  auto cycle = [&] {
    HWND l = parent.label(L"通知文字");
    HWND b = parent.button(L"更新");
    EXPECT_EQ(label.attach(l, 0, 0), 1);
    EXPECT_EQ(button.attach(b, 0, 0), 1);
    label.setInset(5);
    button.setBusy(1);
    capture(l);
    capture(b);
    tick(l);
    tick(b);
    capture(l);
    capture(b);
    DestroyWindow(l);
    DestroyWindow(b);
    pump();
  };
  // One cycle goes uncounted, so that anything created once and then kept is already part of the
  // baseline.
  cycle();
  const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  // Over 200 cycles even a single handle lost each time adds 200 to the count, and the comparison
  // allows no difference at all.
  for (int i = 0; i < 200; ++i) cycle();
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

}  // namespace
}  // namespace varnock
