/*
 * Works on copies of the window's position in two exclusive branches: a pointer outside can change
 * only top, a pointer inside clamps both coordinates.
 */
#include "app/dock_and_auto_hide.h"

namespace varnock {

namespace {
// Differences are compared in double precision against this margin.
constexpr double kEpsilon = 1e-7;
}  // namespace

DockPlace dockAndAutoHide(DockPointer pointer, DockWindow window, DockScreen screen,
                          bool holdsKeyboard) {
  double left = window.left;
  double top = window.top;
  const double width = window.width;
  const double height = window.height;
  const double x = pointer.x;
  const double y = pointer.y;

  const bool outside = !holdsKeyboard && (x < left || x - (left + width) > kEpsilon || y < top ||
                                          y - (top + height) > kEpsilon);
  if (outside) {
    // A 400-high window goes to top -398, so its bottom edge lies at 2.
    if (top <= 0) top = static_cast<int>(2 - height);
    return {static_cast<int>(left), static_cast<int>(top)};
  }
  if (top <= 0) top = 0;
  if (left < 0) left = 0;
  // Runs after the left clamp, so for a window wider than the screen the right edge wins: width
  // 1000 on 800 gives left -200.
  if (left - (screen.width - width) > kEpsilon) left = static_cast<int>(screen.width - width);
  // Limit and target differ: 400 high on a 1080 screen, top 680 stays but 681 becomes 650.
  if (top - (screen.height - height) > kEpsilon)
    top = static_cast<int>(screen.height - height - 30);
  return {static_cast<int>(left), static_cast<int>(top)};
}

}  // namespace varnock
