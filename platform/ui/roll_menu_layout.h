// Geometry of a roll-down menu: the headers of the groups up to the open one stack at the top,
// the open group's items follow, the remaining headers sit at the bottom. Portable, so that
// tests in another process can click an item where the control draws it.
#pragma once

#include <vector>

namespace varnock::ui {

struct RollMenuLayout {
  static constexpr int kHeaderHeight = 24;
  static constexpr int kItemHeight = 22;

  std::vector<int> itemCounts;  // per group
  int openGroup = 0;
  int height = 0;  // client height of the control

  struct Band {
    int top = 0;
    int bottom = 0;  // exclusive
  };
  [[nodiscard]] Band header(int group) const;
  [[nodiscard]] Band item(int index) const;  // an item of the open group

  struct Hit {
    enum What { Nothing, Header, Item } what = Nothing;
    int group = -1;
    int item = -1;
  };
  [[nodiscard]] Hit hitTest(int y) const;
};

}  // namespace varnock::ui
