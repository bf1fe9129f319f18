#pragma once
#include "platform/ui/form.h"

namespace varnock::forms {

// NotepadWindow: the notes, the always-on-top check box and the write-out button.
const ui::Form& notepadForm();

}  // namespace varnock::forms
