// Docking of the toolbar at the top edge of the screen: pure arithmetic on the pointer, the
// window's rectangle and the screen size, so it is tested without a window.
#pragma once

namespace varnock {

struct DockPointer {
  int x = 0;
  int y = 0;
};
struct DockWindow {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
struct DockScreen {
  int width = 0;
  int height = 0;
};
struct DockPlace {
  int left = 0;
  int top = 0;
  bool operator==(const DockPlace&) const = default;
};

// Where the window goes on this tick:
//  - pointer outside (the right column and bottom row count as inside): a window at the top
//    edge (top <= 0) hides but for a 2-pixel strip; a window below the edge stays;
//  - pointer inside: a docked window comes back to top 0, and the window is kept on the
//    screen (left >= 0, right edge within the screen, bottom 30 pixels above a task bar).
// A window that holds the keyboard is placed as if the pointer were inside: what has the focus
// is in view, and it hides again once it has given the keyboard back.
[[nodiscard]] DockPlace dockAndAutoHide(DockPointer pointer, DockWindow window, DockScreen screen,
                                        bool holdsKeyboard = false);

}  // namespace varnock
