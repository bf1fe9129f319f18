// The window of functions still to come: a text with the contact address; no events.
#pragma once

#include "forms/pending_form.h"
#include "platform/ui/window.h"

namespace varnock {

class PendingWindow : public ui::Window {
 public:
  PendingWindow() : Window(forms::pendingForm()) {}
};

}  // namespace varnock
