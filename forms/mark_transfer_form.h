#pragma once
#include "platform/ui/form.h"

namespace varnock::forms {

// MarkTransferWindow: the data folder's files, the log, the drop target and the two edit boxes
// below the visible area that keep the paths of the last transfer.
const ui::Form& markTransferForm();

}  // namespace varnock::forms
