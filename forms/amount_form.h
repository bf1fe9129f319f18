#pragma once
#include "platform/ui/form.h"

namespace varnock::forms {

// AmountWindow: the amount in figures, the amount in capital characters and the copy button.
const ui::Form& amountForm();

}  // namespace varnock::forms
