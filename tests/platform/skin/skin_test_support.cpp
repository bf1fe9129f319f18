/*
 * Gives the skin tests their windows, the colours those windows show and the colours they should
 * show. Before a test, the fixture records the system's dialog colour, maps the skin library from
 * memory and finds its attach function; afterwards it frees the library. Shown colours are copied
 * out of a window's device context after its messages have been pumped. Expected ones are worked
 * out apart from the library's drawing, by reading the same skin file and adjusting it with the
 * same numbers the attach call gets.
 */
#include "tests/platform/skin/skin_test_support.h"

#include <cstdlib>

#include "platform/skinlib/skin_library_image.h"

namespace varnock::skintest {

namespace {

const wchar_t kTestClass[] = L"VarnockSkinTestWindow";
const wchar_t kPanelClass[] = L"VarnockSkinTestPanel";

// A child that paints itself in the dialog colour it asks the system for, as the program's panels
// do.
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Reporting the background as erased leaves WM_PAINT as the only place that colours the panel.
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

}  // namespace

void pumpMessages() {
  // Messages can arrive after the queue has run empty, so it is drained five times with a pause
  // between, about 50 ms at least.
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

TestWindow::TestWindow(DWORD style) {
  // A button under the pointer shows its hover face; keep the pointer away from the windows.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  // A class name can be registered only once per process, so the static runs this for the first
  // window and later ones reuse the result.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kTestClass;
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof panelClass;
    panelClass.lpfnWndProc = panelProc;
    panelClass.hInstance = GetModuleHandleW(nullptr);
    panelClass.lpszClassName = kPanelClass;
    return RegisterClassExW(&wc) != 0 && RegisterClassExW(&panelClass) != 0;
  }();
  EXPECT_TRUE(registered);
  window = CreateWindowExW(0, kTestClass, L"skin test", style | WS_CLIPCHILDREN, 40, 40, 320, 200,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Tests read colours at fixed points of this layout. The window's own background is read at x
  // 300, clear of the edit, which ends at 160 + 120 = 280.
  button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120,
                           40, window, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  label = CreateWindowExW(0, L"STATIC", L"x", WS_CHILD | WS_VISIBLE, 20, 80, 120, 24, window,
                          reinterpret_cast<HMENU>(2), nullptr, nullptr);
  edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 160, 80, 120, 24,
                         window, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  panel = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 20, 120, 120, 30, window,
                          reinterpret_cast<HMENU>(4), nullptr, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  redraw();
}

// Destroys the children too. A test may have closed the window already, and the call then merely
// fails.
TestWindow::~TestWindow() { DestroyWindow(window); }

void TestWindow::redraw() const {
  RedrawWindow(window, nullptr, nullptr,
               RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pumpMessages();
}

Pixels shownPixels(HWND window, bool whole) {
  RECT rect;
  if (whole) {
    GetWindowRect(window, &rect);
    // A window DC has its origin at the window's corner, not the screen's, so the rectangle moves
    // to 0, 0.
    OffsetRect(&rect, -rect.left, -rect.top);
  } else {
    GetClientRect(window, &rect);
  }
  Pixels pixels;
  pixels.width = rect.right;
  pixels.height = rect.bottom;
  HDC dc = whole ? GetWindowDC(window) : GetDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, pixels.width, pixels.height, dc, 0, 0, SRCCOPY);
  // GDI may batch drawing calls; the copy must be finished before the bits are read directly.
  GdiFlush();
  const auto* quads = static_cast<const RGBQUAD*>(bits);
  for (int i = 0; i < pixels.width * pixels.height; ++i) {
    pixels.colours.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return pixels;
}

// Pumps no messages, so a passing state such as the hover face is still there to be read.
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
  // A COLORREF keeps red in its lowest byte, so the text reads blue, green, red: RGB(255, 128, 0)
  // gives 0080FF.
  wsprintfA(text, "%06lX", static_cast<unsigned long>(colour));
  return text;
}

skinformat::SkinLook lookOf(int number, int variant, int hue, int saturation, int brightness) {
  // Numbers and variants count from 1, unchecked: skin 8, variant 2 is SkinFiles[7][1].
  const SkinFile& file = SkinFiles[number - 1][variant - 1];
  skinformat::SkinLook look{};
  EXPECT_TRUE(skinformat::readSkin(file.data, file.size, look));
  for (std::uint32_t& c : look.colours) {
    c = skinformat::adjustColour(c, hue, saturation, brightness);
  }
  return look;
}

COLORREF systemDialogColour() {
  // Kept from the first call, which must come before any skin is attached, because a skin changes
  // what GetSysColor answers.
  static const COLORREF colour = GetSysColor(COLOR_BTNFACE);
  return colour;
}

void SkinLibraryTest::SetUp() {
  systemDialogColour();
  ASSERT_TRUE(module.loadImage(SkinLibraryImage, SkinLibraryImageSize));
  attach = reinterpret_cast<SkinAttach>(module.findExport("SkinH_AttachRes"));
  ASSERT_NE(attach, nullptr);
}

// Expects a mapped library, so a test that frees it has to load it again.
void SkinLibraryTest::TearDown() { EXPECT_TRUE(module.freeImage()); }

int SkinLibraryTest::attachSkin(int number, int variant, int hue, int saturation, int brightness) {
  const SkinFile& file = SkinFiles[number - 1][variant - 1];
  return attach(file.data, static_cast<int>(file.size), nullptr, hue, saturation, brightness);
}

}  // namespace varnock::skintest
