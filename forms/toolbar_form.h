#pragma once

#include "platform/ui/form.h"

namespace varnock::forms {

// The main toolbar: borderless, always on top, 200 x 422.
const ui::Form& toolbarForm();

// Groups and items of the toolbar's roll-down menu.
inline constexpr int kToolGroup = 0;
inline constexpr int kQueryGroup = 1;

}  // namespace varnock::forms
