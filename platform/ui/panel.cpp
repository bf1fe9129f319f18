// Containers and labels: picture boxes and tab pages are panels of our own class; group boxes
// and labels are subclassed. Containers pass their children's notifications to the top-level
// window, where the Control objects are found by id.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "platform/base/gdi_owners.h"
#include "platform/ui/internal.h"
#include "platform/ui/picture.h"

namespace varnock::ui::detail {

namespace {

struct Panel {
  Control* control = nullptr;  // null for tab pages
  UniqueBitmap bitmap;
};

Panel* panelOf(HWND hwnd) {
  return reinterpret_cast<Panel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool wantsMouse(const Control* control) {
  return control && (control->onMouseDown || control->onClicked);
}

void paintPanel(HWND hwnd, const Panel& panel) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  if (panel.bitmap) {
    BITMAP info{};
    GetObjectW(panel.bitmap.get(), sizeof info, &info);
    const MemoryDc memory(CreateCompatibleDC(dc));
    const Selection picture(memory.get(), panel.bitmap.get());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Panel* panel = panelOf(hwnd);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(
          hwnd, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_NCDESTROY:
      if (panel) {
        delete panel;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills everything
    case WM_PAINT:
      if (panel) {
        paintPanel(hwnd, *panel);
        return 0;
      }
      break;
    case WM_NCHITTEST:
      // A picture box without handlers lets the click through, so a borderless window stays
      // draggable by its background picture.
      if (panel && panel->control && !wantsMouse(panel->control)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (panel && panel->control && panel->control->onMouseDown) {
        auto call = panel->control->onMouseDown;
        call();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (panel && panel->control && panel->control->onClicked) {
        auto call = panel->control->onClicked;
        call();
        return 0;
      }
      break;
    default:
      if (isForwardedToRoot(message)) return SendMessageW(rootOf(hwnd), message, wParam, lParam);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK forwarderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, forwarderProc, id);
  if (isForwardedToRoot(message)) return SendMessageW(rootOf(hwnd), message, wParam, lParam);
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK labelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR data) {
  auto* control = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, labelProc, id);
      break;
    case WM_NCHITTEST:
      // Labels without handlers let the click through to the window below.
      if (!wantsMouse(control)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (control->onMouseDown) {
        auto call = control->onMouseDown;
        call();
      }
      break;
    case WM_SETTEXT:
      if (control->kind() == ControlKind::TransparentLabel) {
        // A transparent label paints no background: the parent must repaint what lies under
        // the old text. Workers set texts too; this runs on the window's own thread.
        LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        HWND parent = GetParent(hwnd);
        RECT place;
        GetWindowRect(hwnd, &place);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        RedrawWindow(parent, &place, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return result;
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool isForwardedToRoot(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      return true;
    default:
      return false;
  }
}

bool registerPanelClass() { return registerWindowClass(kPanelClass, panelProc); }

HWND createPanel(HWND parent, Control* control, int id, DWORD style, int left, int top, int width,
                 int height, const std::wstring& bitmapName) {
  auto panel = std::make_unique<Panel>();
  panel->control = control;
  if (!bitmapName.empty()) {
    panel->bitmap.reset(loadPicture(GetModuleHandleW(nullptr), bitmapName.c_str()));
  }
  // The panel's window owns the state from WM_NCCREATE on, and deletes it on WM_NCDESTROY.
  HWND hwnd = CreateWindowExW(0, kPanelClass, L"", style, left, top, width, height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), panel.get());
  if (hwnd) (void)panel.release();
  return hwnd;
}

void subclassLabel(HWND hwnd, Control& control) {
  SetWindowSubclass(hwnd, labelProc, 1, reinterpret_cast<DWORD_PTR>(&control));
}

void subclassForwarder(HWND hwnd) { SetWindowSubclass(hwnd, forwarderProc, 1, 0); }

}  // namespace varnock::ui::detail
