#pragma once

#include <string_view>

namespace varnock {

// The action of an item of the toolbar's roll-down menu (group, item: 0-based), found by the
// item's text in the toolbar's form; an item without an action does nothing.
void chooseToolbarMenuItem(int group, int item);

// The text of a menu item in the toolbar's form; empty when there is no such item.
[[nodiscard]] std::string_view toolbarMenuItemText(int group, int item);
// Whether the menu's action table has an entry (with or without action) for that item text.
[[nodiscard]] bool toolbarMenuItemKnown(std::string_view text);

}  // namespace varnock
