#pragma once

#include "platform/ui/form.h"

namespace varnock::forms {

// The acknowledgements window "鸣谢": fixed border, centred, 711 x 245.
const ui::Form& thanksForm();

// Column of the supporters list that holds the postscript (hidden, width 0).
inline constexpr int kPostscriptColumn = 6;

}  // namespace varnock::forms
