#pragma once
#include "platform/ui/window.h"

namespace varnock {

// Writes the typed amount in capital characters as the user types.
class AmountWindow : public ui::Window {
 public:
  AmountWindow();
};

}  // namespace varnock
