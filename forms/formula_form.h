#pragma once

#include <string_view>
#include <vector>
#include "platform/ui/form.h"

namespace varnock::forms {

// FormulaWindow: the two modes, six parameters with their values, the template and the
// converted formula with what it comes to, open, save and copy, the status line and the two file dialogs.
const ui::Form& formulaForm();

// A parameter's two controls: its check box and the value box beside it.
struct FormulaParameterRow {
  std::string_view checkBox;
  std::string_view valueBox;
};
// The parameters in form order, read from the form's rows: each check box row with the edit
// row that follows it.
const std::vector<FormulaParameterRow>& formulaParameterRows();

}  // namespace varnock::forms
