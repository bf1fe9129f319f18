// The items of the toolbar's roll-down menu and what each does. An item whose window is not
// part of the program yet has no action.
#include "app/toolbar_menu.h"

#include <iterator>

#include "app/quantity_sheet.h"
#include "app/window_table.h"
#include "forms/toolbar_form.h"
#include "tools/tool_windows.h"

namespace varnock {

namespace {

struct MenuAction {
  const char* text;
  void (*action)();
};

// Group "工具", in item order.
const MenuAction kToolItems[] = {
    {"痕迹提取", openMarkTransferWindow},
    {"悬浮编辑框", openNotepadWindow},
    {"悬浮拾取框", openPickBoxWindow},
    {"图集下载器", [] { (void)openAtlasDownloaderWindow(); }},
    {"计算表格", [] { (void)copyQuantitySheetToDesktop(); }},
    {"大写转换", openAmountWindow},
    {"自定义计算式", openFormulaWindow},
};

}  // namespace

void chooseToolbarMenuItem(int group, int item) {
  if (group == forms::kToolGroup && item >= 0 && item < static_cast<int>(std::size(kToolItems))) {
    if (auto action = kToolItems[item].action) action();
  }
  if (group == forms::kQueryGroup && item == 0) openPendingWindow();
}

}  // namespace varnock
