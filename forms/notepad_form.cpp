/*
 * Describes a resizable notes window that starts above other windows; the window's topmost flag
 * and the check box's initial tick express the same state, so change them together.
 */
#include "forms/notepad_form.h"

namespace varnock::forms {

const ui::Form& notepadForm() {
  using ui::ControlKind;
  static const ui::Form form{
      {"NotepadWindow", "悬浮编辑框", 342, 396, ui::Frame::Resizable, ui::kCentred | ui::kTopmost},
      {
          {"编辑框1", ControlKind::MultiLineEdit, {}, 0, 0, 336, 328, "", ui::kVerticalScroll | ui::kSunken,
           {.fontName = "黑体", .fontHeight = 14}},
          {"选择框1", ControlKind::CheckBox, {}, 8, 335, 71, 24, "是否最前", ui::kChecked},
          {"按钮1", ControlKind::Button, {}, 264, 334, 64, 26, "写出"},
      }};
  return form;
}

}  // namespace varnock::forms
