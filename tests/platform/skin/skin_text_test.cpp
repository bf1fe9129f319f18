// Texts the skin draws itself: the mnemonics of push buttons.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace varnock
