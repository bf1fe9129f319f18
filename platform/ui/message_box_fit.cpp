#include "platform/ui/message_box_fit.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/base/gdi_owners.h"

namespace varnock::ui {

namespace {

// One hook per thread, for the box about to be made; it unhooks itself once it has seen it.
thread_local HHOOK t_hook = nullptr;

bool isDialog(HWND window) {
  wchar_t name[16];
  return GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0;
}

// The outer width a box needs for its whole title.
int widthForTitle(HWND box) {
  wchar_t title[512];
  const int length = GetWindowTextW(box, title, 512);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const UniqueFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
  SIZE text{};
  {
    const WindowDc dc(box);
    const Selection selection(dc.get(), font.get());
    GetTextExtentPoint32W(dc.get(), title, length, &text);
  }
  RECT outer;
  RECT client;
  GetWindowRect(box, &outer);
  GetClientRect(box, &client);
  const int frame = (outer.right - outer.left) - client.right;
  // Room for a title bar's icon and three buttons, whoever draws it (the skin, the system or a
  // window manager), and a margin at each end.
  const int button = std::max(GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYCAPTION));
  return text.cx + frame + 4 * button + 16;
}

void fitTitle(HWND box) {
  RECT outer;
  GetWindowRect(box, &outer);
  const int width = outer.right - outer.left;
  int wanted = widthForTitle(box);
  int left = outer.left - (wanted - width) / 2;  // about the same centre
  // Never wider than the screen, nor off it.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    wanted = std::min<int>(wanted, work.right - work.left);
    left = std::clamp<int>(outer.left - (wanted - width) / 2, work.left, work.right - wanted);
  }
  if (wanted <= width) return;
  SetWindowPos(box, nullptr, left, outer.top, wanted, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The text and the icon keep their places at the left; the row of buttons moves to the middle.
  std::vector<HWND> buttons;
  RECT row = {LONG_MAX, 0, LONG_MIN, 0};
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16];
    // The box is not shown yet: its buttons' own style says which of them it uses.
    const bool used = (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!used || GetClassNameW(child, name, 16) == 0 || lstrcmpiW(name, L"Button") != 0) continue;
    RECT place;
    GetWindowRect(child, &place);
    row.left = std::min(row.left, place.left);
    row.right = std::max(row.right, place.right);
    buttons.push_back(child);
  }
  if (buttons.empty()) return;
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&row), 2);
  RECT client;
  GetClientRect(box, &client);
  const int shift = (client.right - (row.right - row.left)) / 2 - row.left;
  for (HWND button : buttons) {
    RECT place;
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(button, nullptr, place.left + shift, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The box is laid out once its dialog has initialised; it is widened as it is about to show.
LRESULT CALLBACK boxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                         DWORD_PTR) {
  if (message == WM_SHOWWINDOW && wParam) {
    const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
    RemoveWindowSubclass(box, boxProc, id);
    fitTitle(box);
    return result;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, boxProc, id);
  return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK creationHook(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = t_hook;
  // Hooks installed earlier (the skin's) see the creation as well.
  const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
  if (code == HCBT_CREATEWND && result == 0 && isDialog(reinterpret_cast<HWND>(wParam))) {
    t_hook = nullptr;
    UnhookWindowsHookEx(hook);
    SetWindowSubclass(reinterpret_cast<HWND>(wParam), boxProc, 1, 0);
  }
  return result;
}

}  // namespace

MessageBoxTitleFit::MessageBoxTitleFit() : previous_(t_hook) {
  t_hook = SetWindowsHookExW(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
}

MessageBoxTitleFit::~MessageBoxTitleFit() {
  if (t_hook) UnhookWindowsHookEx(t_hook);
  t_hook = previous_;
}

}  // namespace varnock::ui
