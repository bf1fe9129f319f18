// Texts as the skin draws them: the mnemonics of push buttons, and labels over deep and pale
// backgrounds.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appearance/skin/contrast.h"
#include "tests/platform/skin/skin_test_support.h"

namespace varnock {
namespace {

using namespace skintest;

// The button's face as the skin draws it with `text`, read from a drawing into memory.
Pixels faceWith(HWND button, const wchar_t* text) {
  SetWindowTextW(button, text);
  RECT rect;
  GetClientRect(button, &rect);
  Pixels pixels;
  pixels.width = rect.right;
  pixels.height = rect.bottom;
  HDC screen = GetDC(button);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, pixels.width, pixels.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      pixels.colours.push_back(GetPixel(memory, x, y));
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(button, screen);
  return pixels;
}

struct Difference {
  int count = 0;
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

Difference differenceOf(const Pixels& a, const Pixels& b) {
  Difference d;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y)) {
        ++d.count;
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x);
        d.top = std::min(d.top, y);
        d.bottom = std::max(d.bottom, y);
      }
    }
  }
  return d;
}

int textWidth(HWND button, const wchar_t* text) {
  HDC dc = GetDC(button);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  return size.cx;
}

// Wine always shows keyboard cues (its SPI_GETKEYBOARDCUES is on, so no message hides them), as
// Windows does with "underline access keys" set: a button that answers its state itself stands
// for one whose window hides them.
LRESULT CALLBACK hidingCues(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  if (message == WM_QUERYUISTATE) {
    return UISF_HIDEACCEL | UISF_HIDEFOCUS;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// "&Yes", as the system's message boxes and file dialogs name their buttons, draws "Yes" with the
// Y underlined while the window shows keyboard cues, and "Yes" alone while it hides them (as
// Windows does until Alt is pressed); never the "&" itself.
TEST_F(SkinLibraryTest, PushButtonsDrawMnemonicsAsUnderlinesOrHideThem) {
  ASSERT_EQ(attachSkin(8, 2), 1);
  TestWindow w;
  SendMessageW(w.button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);

  ASSERT_EQ(SendMessageW(w.button, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL, 0);
  const Pixels plain = faceWith(w.button, L"Yes");
  const Difference cue = differenceOf(faceWith(w.button, L"&Yes"), plain);
  ASSERT_GT(cue.count, 0) << "the mnemonic shows";
  EXPECT_LE(cue.bottom - cue.top, 1) << "a line, no glyph: rows " << cue.top << "-" << cue.bottom;
  EXPECT_GT(cue.top, plain.height / 2) << "under the text";
  const int letter = textWidth(w.button, L"Y");
  const int word = textWidth(w.button, L"Yes");
  const int wordLeft = (plain.width - word) / 2;
  EXPECT_GE(cue.right - cue.left + 2, letter) << "as wide as the Y";
  EXPECT_LE(cue.right - cue.left, letter + 1);
  EXPECT_LE(std::abs(cue.left - wordLeft), 2) << "under the Y";

  const Pixels literal = faceWith(w.button, L"A&&B");

  ASSERT_TRUE(SetWindowSubclass(w.button, hidingCues, 1, 0));
  EXPECT_EQ(differenceOf(faceWith(w.button, L"&Yes"), faceWith(w.button, L"Yes")).count, 0)
      << "hidden cues: the text alone";
  EXPECT_EQ(differenceOf(faceWith(w.button, L"A&&B"), literal).count, 0)
      << "a doubled mark stays one literal \"&\"";
}

// A window like the launcher: it paints a band of one colour behind labels that draw straight
// onto it, answering their colour requests as the program's windows do (the system's text colour,
// a transparent background), or with a colour of its own.
struct BandWindow {
  static constexpr wchar_t kClass[] = L"VarnockSkinTestBand";
  COLORREF band;
  COLORREF ownText;  // CLR_INVALID: the system's
  HWND window = nullptr;
  HWND label = nullptr;
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                           L"Tahoma");

  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BandWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && self != nullptr) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(self->band);
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    if (message == WM_ERASEBKGND) {
      return 1;
    }
    if (message == WM_CTLCOLORSTATIC && self != nullptr) {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc,
                   self->ownText == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : self->ownText);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  BandWindow(COLORREF bandColour, COLORREF textColour) : band(bandColour), ownText(textColour) {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kClass;
      return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    window = CreateWindowExW(0, kClass, L"", WS_POPUP, 40, 40, 240, 80, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    label = CreateWindowExW(0, L"STATIC", L"Varnock 1.1", WS_CHILD | WS_VISIBLE | SS_LEFT, 14, 15,
                            200, 32, window, nullptr, nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
  }
  ~BandWindow() {
    DestroyWindow(window);
    DeleteObject(font);
  }
  BandWindow(const BandWindow&) = delete;
  BandWindow& operator=(const BandWindow&) = delete;
};

int distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The label's text colour as it shows: of its pixels, the one farthest from the band.
COLORREF shownText(const BandWindow& w) {
  const Pixels pixels = shownPixels(w.label);
  COLORREF text = w.band;
  for (COLORREF c : pixels.colours) {
    if (distance(c, w.band) > distance(text, w.band)) {
      text = c;
    }
  }
  return text;
}

// The launcher's "Varnock" and version labels lie on a deep blue band in the skin's text colour,
// which is dark: there they turn light, on pale parts of a window they keep the skin's colour,
// and a colour a window chose itself stays as it is.
TEST_F(SkinLibraryTest, LabelsOverAPictureReadOnIt) {
  const COLORREF deepBand = RGB(24, 64, 120);      // the launcher's band, at its top
  const COLORREF lighterBand = RGB(40, 100, 170);  // and at its bottom
  const COLORREF paleFace = RGB(214, 228, 242);
  struct Case {
    int variant;
    COLORREF band;
    COLORREF ownText;
    COLORREF expected;  // CLR_INVALID: any colour that reads on the band
  };
  const Case cases[] = {
      {2, deepBand, CLR_INVALID, CLR_INVALID},
      {2, lighterBand, CLR_INVALID, CLR_INVALID},
      {1, deepBand, CLR_INVALID, CLR_INVALID},
      {2, paleFace, CLR_INVALID, lookOf(8, 2).colours[skinformat::kWindowText]},
      {1, paleFace, CLR_INVALID, lookOf(8, 1).colours[skinformat::kWindowText]},
      {2, deepBand, RGB(255, 0, 0), RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("skin 8/" + std::to_string(c.variant) + " on " + hex(c.band) + ", own colour " +
                 hex(c.ownText));
    ASSERT_EQ(attachSkin(8, c.variant), 1);
    BandWindow w(c.band, c.ownText);
    const COLORREF text = shownText(w);
    if (c.expected != CLR_INVALID) {
      EXPECT_EQ(hex(text), hex(c.expected));
    }
    if (c.ownText == CLR_INVALID) {
      EXPECT_GE(skinformat::contrastOf(text, c.band), skinformat::kLegibleContrast)
          << hex(text) << " on " << hex(c.band);
    }
  }
}

}  // namespace
}  // namespace varnock
