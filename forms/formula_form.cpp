/*
 * Describes the formula window as one constant table and derives the parameter list from that same
 * table. The pairs of check box and value box are found by the order of the rows, so the layout is
 * also the source for code that walks the parameters. Both results are built on first use and then
 * shared as read-only references.
 */
#include "forms/formula_form.h"

namespace varnock::forms {

// The status line ends at the window's right border.
const ui::Form& formulaForm() {
  using ui::ControlKind;
  // Row order matters here: an edit row must directly follow its check box row. A row put between
  // them would silently drop that parameter from formulaParameterRows().
  static const ui::Form form{
      {"FormulaWindow", "自定义计算", 427, 368, ui::Frame::Fixed, ui::kCentred},
      {
          {"单选框1", ControlKind::RadioButton, {}, 32, 6, 120, 24, "编辑模式", ui::kChecked},
          {"单选框2", ControlKind::RadioButton, {}, 176, 6, 120, 24, "转换模式"},
          {"选择框1", ControlKind::CheckBox, {}, 11, 33, 72, 24, "参数一："},
          {"编辑框1", ControlKind::Edit, {}, 87, 33, 80, 24, "", ui::kSunken},
          {"选择框2", ControlKind::CheckBox, {}, 11, 65, 72, 24, "参数二："},
          {"编辑框2", ControlKind::Edit, {}, 87, 65, 80, 24, "", ui::kSunken},
          {"选择框3", ControlKind::CheckBox, {}, 11, 96, 72, 24, "参数三："},
          {"编辑框3", ControlKind::Edit, {}, 87, 96, 80, 24, "", ui::kSunken},
          {"选择框4", ControlKind::CheckBox, {}, 194, 33, 72, 24, "参数四："},
          {"编辑框4", ControlKind::Edit, {}, 270, 33, 80, 24, "", ui::kSunken},
          {"选择框5", ControlKind::CheckBox, {}, 194, 65, 72, 24, "参数五："},
          {"编辑框5", ControlKind::Edit, {}, 270, 65, 80, 24, "", ui::kSunken},
          {"选择框6", ControlKind::CheckBox, {}, 194, 96, 72, 24, "参数六："},
          {"编辑框6", ControlKind::Edit, {}, 270, 96, 80, 24, "", ui::kSunken},
          {"按钮1", ControlKind::Button, {}, 355, 33, 56, 88, "转换", ui::kDisabled | ui::kDefaultButton},
          {"透明标签1", ControlKind::TransparentLabel, {}, 14, 123, 56, 24, "计算式："},
          {"编辑框7", ControlKind::MultiLineEdit, {}, 7, 148, 332, 69, "", ui::kSunken},
          {"按钮2", ControlKind::Button, {}, 347, 150, 64, 27, "打开"},
          {"按钮4", ControlKind::Button, {}, 347, 185, 64, 27, "保存"},
          {"透明标签2", ControlKind::TransparentLabel, {}, 11, 217, 88, 24, "计算式转换："},
          // What the converted formula comes to, on the line of its caption.
          {"透明标签_结果", ControlKind::TransparentLabel, {}, 104, 221, 235, 16, ""},
          {"编辑框8", ControlKind::MultiLineEdit, {}, 7, 243, 332, 69, "", ui::kSunken},
          {"按钮3", ControlKind::Button, {}, 347, 245, 64, 64, "复制"},
          {"透明标签_状态", ControlKind::TransparentLabel, {}, 8, 318, 413, 16, ""},
          {"通用对话框2", ControlKind::OpenFileDialog, {}, 0, 0, 0, 0, "文本文档（*txt）|*txt"},
          {"通用对话框1", ControlKind::SaveFileDialog, {}, 0, 0, 0, 0, "文本文档（*txt）|*txt"},
      }};
  return form;
}

const std::vector<FormulaParameterRow>& formulaParameterRows() {
  // The views point at names reached through the static form, which is built before this list is
  // complete and so outlives it.
  static const std::vector<FormulaParameterRow> rows = [] {
    std::vector<FormulaParameterRow> found;
    const auto& controls = formulaForm().controls;
    // Writing i + 1 < size() keeps the look-ahead in range and, unlike size() - 1, does not wrap
    // round on an empty list.
    for (std::size_t i = 0; i + 1 < controls.size(); ++i) {
      // 选择框1 followed by 编辑框1 gives the first pair, and 选择框6 with 编辑框6 the sixth. 编辑框7 is a
      // MultiLineEdit and has no check box before it, so it is not taken.
      if (controls[i].kind == ui::ControlKind::CheckBox &&
          controls[i + 1].kind == ui::ControlKind::Edit) {
        found.push_back({controls[i].name, controls[i + 1].name});
      }
    }
    return found;
  }();
  return rows;
}

}  // namespace varnock::forms
