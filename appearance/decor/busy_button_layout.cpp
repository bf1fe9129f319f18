#include "appearance/decor/busy_button_layout.h"

namespace varnock {

int nextBusyPhase(int phase, int dotCount) { return phase + 1 > dotCount ? 1 : phase + 1; }

std::vector<int> busyDotLevels(int phase, int dotCount) {
  std::vector<int> levels(static_cast<std::size_t>(dotCount > 0 ? dotCount : 0), 0);
  if (dotCount <= 0 || phase < 1 || phase > dotCount) return levels;
  int level = 30;
  for (int i = 0; i < dotCount; ++i) {
    const int dot = (phase - 1 + i) % dotCount;  // 0-based: from `phase` on, wrapping
    levels[static_cast<std::size_t>(dot)] = level;
    level += 10;
  }
  return levels;
}

int busyDotAlpha(int level) { return level * 255 / 100; }

ButtonLayout buttonLayout(int width, int height, int iconSize, int textWidth, int textHeight) {
  ButtonLayout layout;
  const int e = iconSize;
  int tw = textWidth;
  const int th = textHeight;
  if (e == 0 && tw == 0) return layout;
  DecorRect& icon = layout.iconRect;
  DecorRect& text = layout.textRect;
  if (e > 0) {
    if (e + tw + 6 > width) {
      icon = {2, (height - e) / 2, 2 + e, (height - e) / 2 + e};
      text.left = icon.right + 2;
      text.right = width - 2;
      if (text.left >= text.right) text.right = text.left;
    } else {
      icon.left = (width - e - tw - 6) / 2;
      icon.right = icon.left + e;
      icon.top = (height - e) / 2;
      icon.bottom = icon.top + e;
      text.left = icon.right + 2;
      text.right = text.left + tw;
    }
    text.top = (height - th) / 2;
    text.bottom = text.top + th;

    const int c = (e - 2) / 3;
    const double margin = (e - (3.0 * c + 2)) / 2;
    const int x1 = static_cast<int>(icon.left + margin);
    const int y1 = static_cast<int>(icon.top + margin);
    const int xs[3] = {x1, x1 + c + 1, x1 + 2 * (c + 1)};
    const int ys[3] = {y1, y1 + c + 1, y1 + 2 * (c + 1)};
    // Clockwise from the top left; the centre cell stays empty.
    const int cells[kBusyDotCount][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                         {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (const auto& cell : cells) {
      const int x = xs[cell[0]];
      const int y = ys[cell[1]];
      layout.dots.push_back({x, y, x + c, y + c});
    }
  } else {
    if (tw + 4 > width) tw = width - 4;
    text.left = (width - tw) / 2;
    text.right = text.left + tw;
    text.top = (height - th) / 2;
    text.bottom = text.top + th;
  }
  return layout;
}

}  // namespace varnock
