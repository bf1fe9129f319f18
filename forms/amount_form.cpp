/*
 * Describes the fixed-size, centred amount window as constant data, one window row followed by its
 * control rows in order; the form is built on the first call and later calls share it.
 */
#include "forms/amount_form.h"

namespace varnock::forms {

const ui::Form& amountForm() {
  using ui::ControlKind;
  static const ui::Form form{
      {"AmountWindow", "大写转换", 301, 167, ui::Frame::Fixed, ui::kCentred},
      {
          {"透明标签1", ControlKind::TransparentLabel, {}, 8, 19, 64, 32, "小写金额："},
          {"编辑框1", ControlKind::Edit, {}, 80, 19, 200, 32, "", ui::kSunken},
          {"透明标签2", ControlKind::TransparentLabel, {}, 8, 57, 64, 32, "大写金额："},
          {"编辑框2", ControlKind::Edit, {}, 80, 59, 200, 32, "", ui::kSunken},
          {"按钮1", ControlKind::Button, {}, 80, 107, 200, 24, "复制", ui::kDefaultButton},
      }};
  return form;
}

}  // namespace varnock::forms
