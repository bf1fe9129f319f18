#pragma once

#include <string_view>

#include "platform/ui/form.h"

namespace varnock::forms {

// The main toolbar: borderless, always on top, 200 x 422.
const ui::Form& toolbarForm();

// The toolbar's roll-down menu, and its groups.
inline constexpr std::string_view kToolbarMenu = "卷帘式菜单1";
inline constexpr int kToolGroup = 0;
inline constexpr int kQueryGroup = 1;

}  // namespace varnock::forms
