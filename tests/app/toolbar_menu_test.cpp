// The toolbar's menu dispatches by the item texts of its form.
#include <gtest/gtest.h>

#include "app/toolbar_menu.h"
#include "forms/toolbar_form.h"

namespace varnock {
namespace {

TEST(ToolbarMenu, EveryItemOfTheFormHasAnEntryInTheActionTable) {
  const ui::Form& form = forms::toolbarForm();
  const int row = form.rowIndex(forms::kToolbarMenu);
  // A negative row, cast to size_t below, would index far past the controls.
  ASSERT_GE(row, 0);
  const auto& groups = form.controls[static_cast<std::size_t>(row)].style.groups;
  // With no groups the loops would check nothing and the test would still pass.
  ASSERT_FALSE(groups.empty());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t i = 0; i < groups[g].items.size(); ++i) {
      EXPECT_EQ(toolbarMenuItemText(static_cast<int>(g), static_cast<int>(i)), groups[g].items[i]);
      // The text is the key into the action table, so a changed caption must be changed there too.
      EXPECT_TRUE(toolbarMenuItemKnown(groups[g].items[i])) << groups[g].items[i];
    }
  }
}

TEST(ToolbarMenu, PlacesOutsideTheMenuHaveNoText) {
  const struct {
    int group;
    // Each case puts just one index out of range, so both bounds of both indexes are tried alone.
    int item;
  } cases[] = {{-1, 0}, {0, -1}, {0, 99}, {99, 0}};
  for (const auto& c : cases) EXPECT_EQ(toolbarMenuItemText(c.group, c.item), "");
}

}  // namespace
}  // namespace varnock
