#pragma once
#include "platform/ui/form.h"

namespace varnock::forms {

// PickBoxWindow: the expression box, the operator list, the bracket, remark and copy buttons,
// the last picked text, the conversion settings, what the expression comes to
// and the timer of the wait for a copy.
const ui::Form& pickBoxForm();

}  // namespace varnock::forms
