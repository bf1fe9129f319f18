// Title bars as the skin draws them: the caption buttons a window's style asks for and no
// others, each drawn where it answers the pointer and working under a real click.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/base/wide.h"
#include "platform/skinlib/skin_library_image.h"
#include "platform/ui/message_box.h"
#include "tests/platform/skin/skin_test_support.h"
#include "tests/platform/ui/real_mouse.h"

namespace varnock {
namespace {

using namespace skintest;

// The window's place on the screen and its client area's top, where its title bar ends.
struct TitleBar {
  RECT window;
  int top;     // first row of the title bar, screen coordinates
  int bottom;  // first row of the client area
};

TitleBar titleBarOf(HWND window) {
  TitleBar bar{};
  GetWindowRect(window, &bar.window);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  bar.bottom = origin.y;
  bar.top = bar.window.top + (origin.x - bar.window.left);  // the border is as wide at the top
  return bar;
}

// Runs of the title bar's middle row where the window answers one caption button.
struct ButtonRun {
  int hit;
  int left;   // screen x
  int right;  // last x
};

std::vector<ButtonRun> buttonRuns(HWND window) {
  const TitleBar bar = titleBarOf(window);
  const int y = (bar.top + bar.bottom) / 2;
  std::vector<ButtonRun> runs;
  for (int x = bar.window.left; x < bar.window.right; ++x) {
    const int hit = static_cast<int>(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    if (hit != HTCLOSE && hit != HTMAXBUTTON && hit != HTMINBUTTON) {
      continue;
    }
    if (!runs.empty() && runs.back().hit == hit && runs.back().right == x - 1) {
      runs.back().right = x;
    } else {
      runs.push_back({hit, x, x});
    }
  }
  return runs;
}

std::string namesOf(const std::vector<ButtonRun>& runs) {
  std::string names;
  for (const ButtonRun& run : runs) {
    names += run.hit == HTCLOSE ? "close " : run.hit == HTMAXBUTTON ? "maximise " : "minimise ";
  }
  return names;
}

int distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// Columns (screen x) of the title bar right of its text where something stands out from the
// bar's own colour, row by row.
std::set<int> drawnColumnsRightOf(HWND window, int textEnd) {
  const TitleBar bar = titleBarOf(window);
  const Pixels pixels = shownPixels(window, true);
  const int border = bar.top - bar.window.top;
  std::set<int> columns;
  for (int y = bar.top - bar.window.top + 1; y < bar.bottom - bar.window.top - 1; ++y) {
    const COLORREF back = pixels.at(border + 1, y);
    for (int x = textEnd - bar.window.left; x < pixels.width - border - 1; ++x) {
      if (distance(pixels.at(x, y), back) > 90) {
        columns.insert(x + bar.window.left);
      }
    }
  }
  return columns;
}

// The window's style decides its caption buttons: the program's fixed frames have a minimise
// box and no maximise box, and get a minimise button and no maximise button. Every button that
// answers the pointer is drawn, and nothing else is drawn beside the title.
TEST_F(SkinLibraryTest, TitleBarsShowTheCaptionButtonsOfTheWindowsStyleOnly) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  struct Case {
    const char* name;
    DWORD style;
    std::vector<int> expected;  // from the right
  };
  const Case cases[] = {
      {"fixed frame with a minimise box",
       WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       {HTCLOSE, HTMINBUTTON}},
      {"resizable with both boxes", WS_OVERLAPPEDWINDOW, {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}},
      {"system menu alone", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, {HTCLOSE}},
      {"no system menu: no buttons", WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w(c.style);
    SetWindowTextW(w.window, L"A");
    w.redraw();
    std::vector<ButtonRun> runs = buttonRuns(w.window);
    std::vector<int> hits;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
      hits.push_back(run->hit);
    }
    EXPECT_EQ(hits, c.expected) << namesOf(runs);

    const TitleBar bar = titleBarOf(w.window);
    const int textEnd = bar.window.left + 40;  // well past "A"
    const std::set<int> drawn = drawnColumnsRightOf(w.window, textEnd);
    for (const ButtonRun& run : runs) {
      bool glyph = false;
      for (int x = run.left; x <= run.right; ++x) {
        glyph = glyph || drawn.count(x) > 0;
      }
      EXPECT_TRUE(glyph) << "nothing drawn for the " << namesOf({run}) << "button";
    }
    for (int x : drawn) {
      bool onButton = false;
      for (const ButtonRun& run : runs) {
        onButton = onButton || (x >= run.left && x <= run.right);
      }
      EXPECT_TRUE(onButton) << "drawn at x " << x - bar.window.left << " where no button is";
    }
  }
}

// A click where the user sees it, through the system's input queue.
void clickAt(int x, int y) {
  SetCursorPos(x, y);
  const auto send = [](DWORD flags, int px, int py) {
    realinput::sendMouseAt(flags, px, py);
    pumpMessages();
  };
  send(0, x, y);
  send(MOUSEEVENTF_LEFTDOWN, x, y);
  send(MOUSEEVENTF_LEFTUP, x, y);
}

// The window stands on the screen where Win32 has it, so that input meant for it reaches it.
bool shownInPlace(HWND window) {
  for (int i = 0; i < 200; ++i) {
    const TitleBar bar = titleBarOf(window);
    const POINT middle = {(bar.window.left + bar.window.right) / 2, (bar.top + bar.bottom) / 2};
    if (WindowFromPoint(middle) == window) {
      return true;
    }
    pumpMessages();
  }
  return false;
}

// The window class's procedure closes the window on WM_CLOSE.
TEST_F(SkinLibraryTest, CaptionButtonsMinimiseAndCloseUnderARealClick) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  struct Case {
    const char* name;
    int hit;
    bool (*done)(HWND);
  };
  const Case cases[] = {
      {"minimise", HTMINBUTTON, [](HWND w) { return IsIconic(w) != FALSE; }},
      {"close", HTCLOSE, [](HWND w) { return IsWindow(w) == FALSE; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    ShowWindow(w.window, SW_SHOW);
    SetForegroundWindow(w.window);
    ASSERT_TRUE(shownInPlace(w.window));
    const std::vector<ButtonRun> runs = buttonRuns(w.window);
    const ButtonRun* button = nullptr;
    for (const ButtonRun& run : runs) {
      button = run.hit == c.hit ? &run : button;
    }
    ASSERT_NE(button, nullptr) << namesOf(runs);
    const TitleBar bar = titleBarOf(w.window);
    clickAt((button->left + button->right) / 2, (bar.top + bar.bottom) / 2);
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) {
      done = c.done(w.window);
      pumpMessages();
    }
    EXPECT_TRUE(done);
  }
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

// First and last column (window coordinates) where the title bar shows something on its own
// colour, left of `right`.
struct Span {
  int first = -1;
  int last = -1;
  int width() const { return first < 0 ? 0 : last - first + 1; }
};

Span titleSpan(HWND window, int right) {
  const TitleBar bar = titleBarOf(window);
  const Pixels pixels = shownPixels(window, true);
  const int border = bar.top - bar.window.top;
  Span span;
  for (int y = border + 1; y < bar.bottom - bar.window.top - 1; ++y) {
    const COLORREF back = pixels.at(border + 1, y);
    for (int x = border + 1; x < right; ++x) {
      if (distance(pixels.at(x, y), back) > 90) {
        span.first = span.first < 0 ? x : std::min(span.first, x);
        span.last = std::max(span.last, x);
      }
    }
  }
  return span;
}

// The title in the title bar's font, black on white, as wide as it is when drawn whole.
Span wholeTitleSpan(const std::wstring& title) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1000, 40);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all = {0, 0, 1000, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &all,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  Span span;
  for (int x = 0; x < 1000; ++x) {
    for (int y = 0; y < 40; ++y) {
      if (distance(GetPixel(dc, x, y), RGB(255, 255, 255)) > 90) {
        span.first = span.first < 0 ? x : span.first;
        span.last = x;
      }
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  return span;
}

struct BoxTitle {
  std::wstring title;
  int ticksShown = 0;
  Span shown;
  bool seen = false;
} g_boxTitle;

void CALLBACK readBoxTitle(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", g_boxTitle.title.c_str());
  // Read once the box has stood on the screen for a few ticks: wine gives a window the surface
  // that is drawn on and read back a moment after it is shown.
  if (box == nullptr || !IsWindowVisible(box) || ++g_boxTitle.ticksShown < 4) {
    return;
  }
  KillTimer(nullptr, timer);
  RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  int closeLeft = titleBarOf(box).window.right;
  for (const ButtonRun& run : buttonRuns(box)) {
    closeLeft = std::min(closeLeft, run.left);
  }
  g_boxTitle.shown = titleSpan(box, closeLeft - titleBarOf(box).window.left);
  g_boxTitle.seen = true;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// The update prompt of a release with a long name: its title shows whole in the skin's title
// bar, however short the question and its buttons are.
TEST_F(SkinLibraryTest, AMessageBoxShowsItsWholeTitle) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  const std::string title = "新版本：1.2（修正了计算器的四舍五入和图集下载的续传）";
  g_boxTitle = BoxTitle{toWide(title)};
  SetTimer(nullptr, 0, 50, readBoxTitle);
  ui::MessageOptions options;
  options.title = title;
  EXPECT_EQ(ui::messageBox("是否更新？", options), ui::kAnswerOk);
  ASSERT_TRUE(g_boxTitle.seen);
  const Span whole = wholeTitleSpan(g_boxTitle.title);
  EXPECT_LE(std::abs(g_boxTitle.shown.width() - whole.width()), 2)
      << "shown " << g_boxTitle.shown.width() << " pixels wide, whole " << whole.width();
}

TEST_F(SkinLibraryTest, UnmappingTheLibraryHandsTheTitleBarBack) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  TestWindow w(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(w.window, region), ERROR) << "the skin's frame";
  ASSERT_TRUE(module.freeImage());
  EXPECT_EQ(GetWindowRgn(w.window, region), ERROR) << "the system's frame again";
  DeleteObject(region);
  ASSERT_TRUE(module.loadImage(SkinLibraryImage, SkinLibraryImageSize));  // for TearDown
}

}  // namespace
}  // namespace varnock
