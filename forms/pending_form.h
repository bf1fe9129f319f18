#pragma once

#include "platform/ui/form.h"

namespace varnock::forms {

// The window of functions still to come: one text box with the contact address.
const ui::Form& pendingForm();

}  // namespace varnock::forms
