#pragma once

namespace varnock {

// The action of an item of the toolbar's roll-down menu (group, item: 0-based).
void chooseToolbarMenuItem(int group, int item);

}  // namespace varnock
