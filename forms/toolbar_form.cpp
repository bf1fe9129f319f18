#include "forms/toolbar_form.h"

namespace varnock::forms {

using ui::ControlKind;

// The tab control is 26 pixels taller than the panel's layout gives it, so that its pages (191
// pixels wide below the page titles) hold whole the 285-pixel lists and menu and the 鸣谢
// button under the two tip pictures; those keep their heights and are as wide as a page.
// "支付宝" gets the width of its three characters.
const ui::Form& toolbarForm() {
  static const ui::Form form{
      {"ToolbarWindow", "", 200, 422, ui::Frame::None, ui::kTopmost},
      {
          // name          kind                          parent            left  top  width height text
          {"图片框3", ControlKind::PictureBox, {}, 0, 0, 200, 400, "TOOLBAR_BACKGROUND"},
          {"透明标签3", ControlKind::TransparentLabel, "图片框3", 170, 5, 16, 16, "--"},
          {"按钮2", ControlKind::Button, "图片框3", 3, 34, 45, 20, "内"},
          {"按钮3", ControlKind::Button, {}, 49, 34, 45, 20, "外"},
          {"按钮4", ControlKind::Button, {}, 95, 34, 45, 20, "图集"},
          {"按钮5", ControlKind::Button, {}, 141, 34, 45, 20, "赏赞"},
          {"选择夹1", ControlKind::TabControl, {}, 1, 55, 199, 315, "", 0,
           {.items = {"内", "外", "图集", "赏赞"}}},
          {"卷帘式菜单1", ControlKind::RollDownMenu, {"选择夹1", 0}, 0, 0, 191, 285, "", 0,
           {.groups = {{"工具",
                        {"痕迹提取", "悬浮编辑框", "悬浮拾取框", "图集下载器", "计算表格", "大写转换",
                         "自定义计算式"}},
                       {"查询", {"待添加"}}}}},
          {"时钟1", ControlKind::Timer, {"选择夹1", 0}, 127, 79, 40, 40, "", ui::kHidden, {.intervalMs = 3000}},
          {"文件框1", ControlKind::FileListBox, {"选择夹1", 1}, 0, 0, 191, 285, ""},
          {"文件框2", ControlKind::FileListBox, {"选择夹1", 2}, 0, 0, 191, 285, ""},
          {"分组框1", ControlKind::GroupBox, {"选择夹1", 3}, 7, -2, 184, 128, ""},
          {"图片框1", ControlKind::PictureBox, "分组框1", 6, 11, 110, 110, "TIP_WECHAT"},
          {"透明标签1", ControlKind::TransparentLabel, "分组框1", 141, 8, 32, 56, "微信", 0, {.fontName = "黑体"}},
          {"分组框2", ControlKind::GroupBox, {"选择夹1", 3}, 7, 126, 184, 128, ""},
          {"图片框2", ControlKind::PictureBox, "分组框2", 64, 11, 110, 110, "TIP_ALIPAY"},
          {"透明标签2", ControlKind::TransparentLabel, "分组框2", 14, 9, 48, 88, "支付宝", 0, {.fontName = "黑体"}},
          {"按钮1", ControlKind::Button, {"选择夹1", 3}, 0, 262, 191, 24, "鸣谢"},
          {"透明标签4", ControlKind::TransparentLabel, {}, 0, 400, 120, 24, "在线人数", 0,
           {.textColor = 0x000000FF}},
          {"自动隐藏", ControlKind::Timer, {}, 160, 272, 24, 24, "", ui::kHidden, {.intervalMs = 100}},
          {"托盘菜单", ControlKind::PopupMenu, {}, 0, 0, 0, 0, "", 0, {.items = {"显示", "退出"}}},
      }};
  return form;
}

}  // namespace varnock::forms
