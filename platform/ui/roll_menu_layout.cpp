/*
 * Places a roll-down menu's headers and items as vertical pixel bands, which hitTest walks to turn
 * a y into a header, an item or nothing.
 */
#include "platform/ui/roll_menu_layout.h"

namespace varnock::ui {

RollMenuLayout::Band RollMenuLayout::header(int group) const {
  const int groups = static_cast<int>(itemCounts.size());
  if (group <= openGroup) return {group * kHeaderHeight, (group + 1) * kHeaderHeight};
  // Counted up from the bottom edge: with height 300 and 5 groups, group 3 starts at 300 - 2 * 24
  // = 252.
  const int top = height - (groups - group) * kHeaderHeight;
  return {top, top + kHeaderHeight};
}

RollMenuLayout::Band RollMenuLayout::item(int index) const {
  const int top = (openGroup + 1) * kHeaderHeight + index * kItemHeight;
  return {top, top + kItemHeight};
}

RollMenuLayout::Hit RollMenuLayout::hitTest(int y) const {
  const int groups = static_cast<int>(itemCounts.size());
  if (y < 0 || y >= height) return {};
  for (int g = 0; g < groups; ++g) {
    const Band band = header(g);
    if (y >= band.top && y < band.bottom) return {Hit::Header, g, -1};
  }
  if (openGroup < 0 || openGroup >= groups) return {};
  // An item reaching past the next header, or the control's bottom, takes no hit even above that
  // edge.
  const int itemsBottom = groups > openGroup + 1 ? header(openGroup + 1).top : height;
  for (int i = 0; i < itemCounts[static_cast<std::size_t>(openGroup)]; ++i) {
    const Band band = item(i);
    if (y >= band.top && y < band.bottom && band.bottom <= itemsBottom)
      return {Hit::Item, openGroup, i};
  }
  return {};
}

}  // namespace varnock::ui
