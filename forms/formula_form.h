#pragma once
#include "platform/ui/form.h"

namespace varnock::forms {

// FormulaWindow: the two modes, six parameters with their values, the template and the
// converted formula, open, save and copy, the status line and the two file dialogs.
const ui::Form& formulaForm();

}  // namespace varnock::forms
