// What each item of the toolbar's roll-down menu does, found by the item's text in the form.
#include "app/toolbar_menu.h"

#include <string_view>

#include "app/quantity_sheet.h"
#include "app/window_table.h"
#include "forms/toolbar_form.h"

namespace varnock {

namespace {

struct MenuAction {
  std::string_view item;  // the item's text in the toolbar's form
  void (*action)();
};

// The text is the key: it must equal the form's item text byte for byte, so an item renamed only
// in the form does nothing when chosen.
const MenuAction kMenuActions[] = {
    {"痕迹提取", [] { (void)openMarkTransferWindow(); }},
    {"悬浮编辑框", [] { (void)openNotepadWindow(); }},
    {"悬浮拾取框", [] { (void)openPickBoxWindow(); }},
    {"图集下载器", [] { (void)openAtlasDownloaderWindow(); }},
    {"计算表格", [] { (void)copyQuantitySheetToDesktop(); }},
    {"大写转换", [] { (void)openAmountWindow(); }},
    {"自定义计算式", [] { (void)openFormulaWindow(); }},
    {"待添加", [] { (void)openPendingWindow(); }},
};

}  // namespace

// Both indexes count from 0. A missing menu, a negative index or one past the end gives an empty
// text, so callers need no range check of their own.
std::string_view toolbarMenuItemText(int group, int item) {
  const ui::Form& form = forms::toolbarForm();
  const int row = form.rowIndex(forms::kToolbarMenu);
  if (row < 0) return {};
  const auto& groups = form.controls[static_cast<std::size_t>(row)].style.groups;
  if (group < 0 || static_cast<std::size_t>(group) >= groups.size()) return {};
  const auto& items = groups[static_cast<std::size_t>(group)].items;
  if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return {};
  return items[static_cast<std::size_t>(item)];
}

// Compares the same way as chooseToolbarMenuItem, so true means that choosing an item with this
// text finds its entry.
bool toolbarMenuItemKnown(std::string_view text) {
  for (const MenuAction& entry : kMenuActions) {
    if (entry.item == text) return true;
  }
  return false;
}

// An index out of range arrives here as an empty text, which equals no entry, so nothing runs.
void chooseToolbarMenuItem(int group, int item) {
  const std::string_view text = toolbarMenuItemText(group, item);
  for (const MenuAction& entry : kMenuActions) {
    if (entry.item == text) {
      if (entry.action) entry.action();
      return;
    }
  }
}

}  // namespace varnock
