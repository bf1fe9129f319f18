// The roll-down menu control: group headers and the items of the one open group.
#include <windows.h>

#include <optional>

#include "platform/base/gdi_owners.h"
#include "platform/ui/internal.h"
#include "platform/ui/roll_menu_layout.h"
#include "platform/base/wide.h"

namespace varnock::ui::detail {

namespace {

struct RollMenu {
  std::vector<MenuGroup> groups;
  int openGroup = 0;
  int chosenItem = -1;
  int hotItem = -1;
  HFONT font = nullptr;  // not owned

  RollMenuLayout layout(HWND hwnd) const {
    RECT client;
    GetClientRect(hwnd, &client);
    RollMenuLayout result;
    for (const MenuGroup& g : groups) result.itemCounts.push_back(static_cast<int>(g.items.size()));
    result.openGroup = openGroup;
    result.height = client.bottom;
    return result;
  }
};

RollMenu* menuOf(HWND hwnd) {
  return reinterpret_cast<RollMenu*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void drawText(HDC dc, const std::string& text, RECT box, UINT format) {
  const std::wstring wide = toWide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
            format | DT_SINGLELINE | DT_VCENTER);
}

void paint(HWND hwnd, const RollMenu& menu) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  std::optional<Selection> font;
  if (menu.font) font.emplace(dc, menu.font);
  SetBkMode(dc, TRANSPARENT);
  const RollMenuLayout layout = menu.layout(hwnd);
  auto drawHeader = [&](std::size_t g) {
    const auto band = layout.header(static_cast<int>(g));
    RECT box{0, band.top, client.right, band.bottom};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    drawText(dc, menu.groups[g].title, box, DT_CENTER);
  };
  for (std::size_t g = 0; g < menu.groups.size(); ++g) drawHeader(g);
  if (menu.openGroup >= 0 && static_cast<std::size_t>(menu.openGroup) < menu.groups.size()) {
    const auto& items = menu.groups[static_cast<std::size_t>(menu.openGroup)].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto band = layout.item(static_cast<int>(i));
      RECT box{0, band.top, client.right, band.bottom};
      const bool marked =
          static_cast<int>(i) == menu.chosenItem || static_cast<int>(i) == menu.hotItem;
      if (marked) FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      box.left += 16;
      drawText(dc, items[i], box, DT_LEFT);
    }
    // Headers below the open group are drawn last so that items never cover them.
    for (std::size_t g = static_cast<std::size_t>(menu.openGroup) + 1; g < menu.groups.size(); ++g)
      drawHeader(g);
  }
  font.reset();
  EndPaint(hwnd, &ps);
}

void choose(HWND hwnd, RollMenu& menu, int group, int item) {
  if (group < 0 || static_cast<std::size_t>(group) >= menu.groups.size()) return;
  if (item < 0 ||
      static_cast<std::size_t>(item) >= menu.groups[static_cast<std::size_t>(group)].items.size())
    return;
  menu.openGroup = group;
  menu.chosenItem = item;
  InvalidateRect(hwnd, nullptr, TRUE);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kRollMenuChosen),
               reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK rollMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RollMenu* menu = menuOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      const auto* source = static_cast<const RollMenuGroups*>(
          reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      auto* made = new RollMenu;
      if (source && source->groups) made->groups = *source->groups;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
      break;
    }
    case WM_NCDESTROY:
      delete menu;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_SETFONT:
      if (menu) menu->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (menu) {
        paint(hwnd, *menu);
        return 0;
      }
      break;
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_MOUSEMOVE:
      if (menu) {
        const auto hit = menu->layout(hwnd).hitTest(static_cast<short>(HIWORD(lParam)));
        const int hot = hit.what == RollMenuLayout::Hit::Item ? hit.item : -1;
        if (hot != menu->hotItem) {
          menu->hotItem = hot;
          InvalidateRect(hwnd, nullptr, TRUE);
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
          TrackMouseEvent(&track);
        }
      }
      return 0;
    case WM_MOUSELEAVE:
      if (menu && menu->hotItem != -1) {
        menu->hotItem = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (menu) {
        const auto hit = menu->layout(hwnd).hitTest(static_cast<short>(HIWORD(lParam)));
        if (hit.what == RollMenuLayout::Hit::Header && hit.group != menu->openGroup) {
          menu->openGroup = hit.group;
          menu->chosenItem = -1;
          menu->hotItem = -1;
          InvalidateRect(hwnd, nullptr, TRUE);
        } else if (hit.what == RollMenuLayout::Hit::Item) {
          choose(hwnd, *menu, hit.group, hit.item);
        }
      }
      return 0;
    case kRollGetGroup:
      return menu ? menu->openGroup : -1;
    case kRollGetItem:
      return menu ? menu->chosenItem : -1;
    case kRollOpenGroup:
      if (menu && wParam < menu->groups.size()) {
        menu->openGroup = static_cast<int>(wParam);
        menu->chosenItem = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case kRollChoose:
      if (menu) choose(hwnd, *menu, static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    default:
      if (isForwardedToRoot(message)) return SendMessageW(rootOf(hwnd), message, wParam, lParam);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

bool registerRollMenuClass() { return registerWindowClass(kRollMenuClass, rollMenuProc, IDC_HAND); }

}  // namespace varnock::ui::detail
