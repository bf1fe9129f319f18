#include "forms/pick_box_form.h"

namespace varnock::forms {

// The two value labels lie inside the window: "原数值：" on the line of the value it names, the
// value as wide as the room left of the border. The running result fills the room below the
// conversion settings, beside the expression, and may take two lines.
const ui::Form& pickBoxForm() {
  using ui::ControlKind;
  static const ui::Form form{
      {"PickBoxWindow", "悬浮拾取框", 402, 184, ui::Frame::Fixed, ui::kCentred | ui::kTopmost},
      {
          {"编辑框1", ControlKind::MultiLineEdit, {}, 2, 5, 208, 144, "", ui::kVerticalScroll | ui::kSunken},
          {"组合框1", ControlKind::ComboBox, {}, 226, 5, 64, 20, "", 0,
           {.items = {"+", "-", "*", "/"}, .selected = 0}},
          {"按钮1", ControlKind::Button, {}, 226, 37, 64, 24, "（）括号"},
          {"按钮2", ControlKind::Button, {}, 226, 69, 64, 24, "[]备注"},
          {"按钮3", ControlKind::Button, {}, 226, 125, 64, 24, "一键复制", ui::kDefaultButton},
          {"透明标签1", ControlKind::TransparentLabel, {}, 298, 1, 48, 28, "原数值："},
          {"透明标签2", ControlKind::TransparentLabel, {}, 346, 1, 50, 24, "0.00"},
          {"选择框1", ControlKind::CheckBox, {}, 302, 31, 82, 16, "换算", ui::kChecked},
          {"单选框1", ControlKind::RadioButton, {}, 301, 52, 80, 24, "mm→m", ui::kChecked},
          {"单选框2", ControlKind::RadioButton, {}, 301, 75, 80, 24, "mm2→m2"},
          // What the expression comes to, under the conversion settings.
          {"透明标签_结果", ControlKind::TransparentLabel, {}, 298, 101, 98, 48, ""},
          {"标签1", ControlKind::Label, {}, 88, 168, 56, 16, "", ui::kOutOfView},
          // Stopped until a pick waits for the other program's copy.
          {"时钟_拾取", ControlKind::Timer, {}, 0, 0, 0, 0, "", 0, {.intervalMs = 0}},
      }};
  return form;
}

}  // namespace varnock::forms
