#include "forms/launcher_form.h"

namespace varnock::forms {

using ui::ControlKind;

// Controls over the background picture are its children, so that they are drawn over it. The
// picture and the notice line are as wide as the window.
const ui::Form& launcherForm() {
  static const ui::Form form{
      {"LauncherWindow", "", 229, 385, ui::Frame::None, ui::kCentred},
      {
          // name             kind                          parent     left  top  width height text
          {"图片框1",         ControlKind::PictureBox,       {},         0,   0,  229, 360, "LAUNCHER_BACKGROUND"},
          {"透明标签2",       ControlKind::TransparentLabel, "图片框1", 14,  15,   90,  32, "Varnock", 0,
           {.fontName = "黑体", .fontHeight = 16}},
          {"透明标签1",       ControlKind::TransparentLabel, "图片框1", 22,  56,  106,  22, "当前版本：", 0,
           {.fontName = "黑体", .fontHeight = 12}},
          {"编辑框_更新说明", ControlKind::MultiLineEdit,    "图片框1", 14,  88,  200, 152, "",
           ui::kBorder | ui::kVerticalScroll, {.fontName = "黑体"}},
          {"按钮_更新",       ControlKind::Button,           "图片框1", 14, 247,  200,  32, "更新", ui::kHidden},
          {"按钮_进入",       ControlKind::Button,           "图片框1", 14, 286,  200,  32, "进入", ui::kDefaultButton},
          {"透明标签4",       ControlKind::TransparentLabel, "图片框1", 16, 328,  120,  24, "在线人数", 0,
           {.textColor = 0x000000FF}},
          {"透明标签3",       ControlKind::TransparentLabel, {},         0, 360,  229,  24,
           "本软件完全免费，如有收费请立即举报。"},
      }};
  return form;
}

}  // namespace varnock::forms
