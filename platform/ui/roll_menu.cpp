// The roll-down menu control: group headers and the items of the one open group. The keyboard
// moves a focus mark through the headers and the open group's shown items (Up, Down, Home,
// End); Enter or Space opens the group of a header, or chooses an item as a click does.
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
  // The entry the keyboard is on: a header (item -1) or an item of the open group.
  int keyGroup = 0;
  int keyItem = -1;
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

struct Entry {
  int group;
  int item;  // -1: the group's header
  bool operator==(const Entry&) const = default;
};

// The entries in the order the keyboard goes through them, top to bottom as drawn: items that
// the headers below cover are not shown, so not reached.
std::vector<Entry> entriesOf(const RollMenuLayout& layout) {
  std::vector<Entry> entries;
  const int groups = static_cast<int>(layout.itemCounts.size());
  for (int g = 0; g < groups; ++g) {
    entries.push_back({g, -1});
    if (g != layout.openGroup) continue;
    const int itemsBottom = g + 1 < groups ? layout.header(g + 1).top : layout.height;
    for (int i = 0; i < layout.itemCounts[static_cast<std::size_t>(g)]; ++i) {
      if (layout.item(i).bottom <= itemsBottom) entries.push_back({g, i});
    }
  }
  return entries;
}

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
  // The keyboard's entry is marked while the menu has the focus: a header with a focus
  // rectangle, as a focused button; an item selected, with one.
  const bool focused = GetFocus() == hwnd;
  auto drawHeader = [&](std::size_t g) {
    const auto band = layout.header(static_cast<int>(g));
    RECT box{0, band.top, client.right, band.bottom};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    drawText(dc, menu.groups[g].title, box, DT_CENTER);
    if (focused && menu.keyItem < 0 && menu.keyGroup == static_cast<int>(g)) {
      InflateRect(&box, -3, -3);
      DrawFocusRect(dc, &box);
    }
  };
  for (std::size_t g = 0; g < menu.groups.size(); ++g) drawHeader(g);
  if (menu.openGroup >= 0 && static_cast<std::size_t>(menu.openGroup) < menu.groups.size()) {
    const auto& items = menu.groups[static_cast<std::size_t>(menu.openGroup)].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto band = layout.item(static_cast<int>(i));
      RECT box{0, band.top, client.right, band.bottom};
      const int index = static_cast<int>(i);
      const bool keyed = menu.keyGroup == menu.openGroup && menu.keyItem == index;
      // With the focus the selection follows the keyboard, else it shows the chosen item.
      const bool marked = index == menu.hotItem || (focused ? keyed : index == menu.chosenItem);
      if (marked) FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      if (focused && keyed) DrawFocusRect(dc, &box);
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
  menu.keyGroup = group;
  menu.keyItem = item;
  InvalidateRect(hwnd, nullptr, TRUE);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kRollMenuChosen),
               reinterpret_cast<LPARAM>(hwnd));
}

void openGroup(HWND hwnd, RollMenu& menu, int group) {
  menu.openGroup = group;
  menu.chosenItem = -1;
  menu.hotItem = -1;
  menu.keyGroup = group;
  menu.keyItem = -1;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// True when the key is one of the menu's own.
bool keyDown(HWND hwnd, RollMenu& menu, WPARAM key) {
  const std::vector<Entry> entries = entriesOf(menu.layout(hwnd));
  if (entries.empty()) return false;
  const Entry current{menu.keyGroup, menu.keyItem};
  std::size_t at = 0;
  while (at < entries.size() && !(entries[at] == current)) ++at;
  if (at == entries.size()) at = 0;  // an entry no longer shown: start from the top
  switch (key) {
    case VK_UP:
      if (at > 0) --at;
      break;
    case VK_DOWN:
      if (at + 1 < entries.size()) ++at;
      break;
    case VK_HOME:
      at = 0;
      break;
    case VK_END:
      at = entries.size() - 1;
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (entries[at].item < 0) {
        if (entries[at].group != menu.openGroup) openGroup(hwnd, menu, entries[at].group);
      } else {
        choose(hwnd, menu, entries[at].group, entries[at].item);
      }
      return true;
    default:
      return false;
  }
  menu.keyGroup = entries[at].group;
  menu.keyItem = entries[at].item;
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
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
          openGroup(hwnd, *menu, hit.group);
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
      if (menu && wParam < menu->groups.size()) openGroup(hwnd, *menu, static_cast<int>(wParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (menu && keyDown(hwnd, *menu, wParam)) return 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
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
