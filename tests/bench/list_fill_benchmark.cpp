// Filling list views, printed, not judged: the acknowledgements window opened with 1,000
// supporters under the program's skin, beside a bare report list view of the same columns filled
// with the same 1,000 rows by plain messages, drawn once. Runs the two in turns and prints each
// pair's times, their ratio and the min/median/max.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program_skin.h"
#include "app/supporters_list.h"
#include "app/thanks_window.h"
#include "app/window_table.h"
#include "platform/skin/skin_loading.h"
#include "platform/ui/framework.h"

using namespace varnock;

namespace {

constexpr int kRows = 1000;
constexpr int kPairs = 5;

double nowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

Text supporters(int count) {
  Text text;
  for (int i = 0; i < count; ++i) {
    text.append("ASD支持者");
    text.append(std::to_string(i));
    text.append("A138****5678A50A微信A2024-03-05A软件很好用ASD\r\n");
  }
  return text;
}

void pump() {
  for (int i = 0; i < 5; ++i) {
    ui::processPendingMessages();
    Sleep(5);
  }
}

// Milliseconds from opening the acknowledgements window until it is up with its rows.
double programSide(const Text& text, int rows = kRows) {
  g_supportersText = text;
  const double start = nowMs();
  ui::Window* w = windowSlot(WindowName::Thanks).open([] {
    return std::make_unique<ThanksWindow>("http://127.0.0.1:9/none.mp3");
  });
  const double took = nowMs() - start;
  if (!w || w->control("超级列表框_鸣谢").itemCount() != rows) {
    std::printf("the window did not open with its rows\n");
    return -1;
  }
  pump();
  w->destroy();
  pump();
  return took;
}

// The same rows into a bare list view of the same size by plain messages, its drawing off while
// they go in.
double bareSide() {
  HWND top = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 500, 380, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  const double start = nowMs();
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 500,
                              380, top, nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int column = 0; column < 7; ++column) {
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH | LVCF_TEXT;
    c.cx = 70;
    wchar_t title[] = L"列";
    c.pszText = title;
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
  }
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_SETITEMCOUNT, kRows, 0);
  for (int row = 0; row < kRows; ++row) {
    std::wstring first = std::to_wstring(row + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = first.data();
    const int index =
        static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int column = 1; column < 7; ++column) {
      std::wstring cell = L"支持者" + std::to_wstring(row);
      LVITEMW sub{};
      sub.iSubItem = column;
      sub.pszText = cell.data();
      SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(top);
  const double took = nowMs() - start;
  DestroyWindow(top);
  pump();
  return took;
}

void printSpread(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%s: min %.2f median %.2f max %.2f\n", what, values.front(),
              values[values.size() / 2], values.back());
}

}  // namespace

int wmain() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  ui::initFramework();
  constructGlobals();
  (void)loadSkinLibrary(*g_skinModule);
  // The program's skin on this thread's windows, as the launcher puts it on at start-up.
  HWND skinned = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  // Where the window's time goes: reading the list's text into rows is the regex engine's share.
  {
    const Text all = supporters(kRows);
    const double start = nowMs();
    const auto rows = supporterRows(all);
    std::printf("reading %zu rows out of the list text: %.1f ms\n", rows.rows.size(),
                nowMs() - start);
  }
  std::printf("skin attached: %d\n", applySkin(kProgramSkin, skinned, WindowShadow::Without));
  const Text text = supporters(kRows);
  std::printf("the window with one row: %.1f ms\n", programSide(supporters(1), 1));
  std::vector<double> program, bare, ratio;
  for (int pair = 0; pair < kPairs; ++pair) {
    const double p = programSide(text);
    const double b = bareSide();
    if (p < 0 || b <= 0) return 1;
    program.push_back(p);
    bare.push_back(b);
    ratio.push_back(p / b);
    std::printf(
        "pair %d: acknowledgements window with %d rows %.1f ms, bare list view %.1f ms, "
        "ratio %.2f\n",
        pair + 1, kRows, p, b, p / b);
  }
  printSpread("acknowledgements window, ms", program);
  printSpread("bare list view, ms", bare);
  printSpread("ratio", ratio);
  DestroyWindow(skinned);
  return 0;
}
