#pragma once

#include "platform/ui/form.h"

namespace varnock::forms {

// The launcher: borderless, centred, 229 x 385.
const ui::Form& launcherForm();

}  // namespace varnock::forms
