#pragma once
// What the skin library's tests share: a window like the program's forms, pixels read back from
// what windows drew, the looks of the skin files, and a fixture that maps the library from
// memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance/module/memory_module.h"
#include "appearance/skin/skin_files.h"
#include "appearance/skin/skin_format.h"
#include "platform/module/system_module_platform.h"

namespace varnock::skintest {

using SkinAttach = int(WINAPI*)(const unsigned char*, int, const char*, int, int, int);

void pumpMessages();

// A top-level window with a push button, a label, an edit box and a self-painted panel, as the
// program's forms have; `style` is its window style.
struct TestWindow {
  HWND window = nullptr;
  HWND button = nullptr;
  HWND label = nullptr;
  HWND edit = nullptr;
  HWND panel = nullptr;

  explicit TestWindow(DWORD style = WS_OVERLAPPEDWINDOW);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  void redraw() const;
};

// The colour the window shows at (x, y) of its client area, read back from what it drew.
COLORREF shownColour(HWND window, int x, int y);

// What a window drew, pixel by pixel, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> colours;
  COLORREF at(int x, int y) const { return colours[static_cast<size_t>(y * width + x)]; }
};
// The window's client area (or with `whole`, the whole window, frame included) as it shows.
Pixels shownPixels(HWND window, bool whole = false);

bool closeTo(COLORREF a, COLORREF b, int tolerance);
std::string hex(COLORREF colour);

skinformat::SkinLook lookOf(int number, int variant, int hue = 0, int saturation = 0,
                            int brightness = 0);

// The system's dialog colour, as read before any skin was attached.
COLORREF systemDialogColour();

class SkinLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Detaching unhooks and unsubclasses, so the next test starts from plain windows.
  void TearDown() override;

  int attachSkin(int number, int variant, int hue = 0, int saturation = 0, int brightness = 0);

  MemoryModule module{systemModulePlatform()};
  SkinAttach attach = nullptr;
};

}  // namespace varnock::skintest
