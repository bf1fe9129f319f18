/*
 * Checks where dockAndAutoHide places a toolbar, given the pointer, the window and the screen. The
 * first two tests run tables of single calls, without and with the flag for holding the keyboard.
 * The last feeds each new top into the next call, because the window's own position is what tells
 * a hidden toolbar from a shown one.
 */
#include "app/dock_and_auto_hide.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// The expected numbers follow from these sizes: hidden, the top is 2 - 422 = -420, which leaves
// rows 0 and 1 on screen; against the right edge, the left is 1280 - 200 = 1080.
constexpr DockScreen kScreen{1280, 1024};
constexpr int kW = 200;
constexpr int kH = 422;

// Places are written left before top, and a window adds its width and height after them.
struct DockCase {
  const char* what;
  DockPointer pointer;
  DockWindow window;
  DockPlace expected;
};

TEST(DockAndAutoHide, MovesTheToolbarAsThePointerComesAndGoes) {
  // Many cases come in pairs on either side of a limit. The right column is 980 + 200 = 1180, so
  // 1180 is inside and 1181 outside. A window at top 700 would end at 1122, past 1024, and moves
  // to 1024 - 422 - 30 = 572, while one at 602 ends exactly at 1024 and stays.
  const DockCase cases[] = {
      {"below the edge, pointer away: nothing moves", {0, 600}, {980, 1, kW, kH}, {980, 1}},
      {"at the edge, pointer away: hides to a 2-pixel strip",
       {0, 600},
       {980, 0, kW, kH},
       {980, 2 - kH}},
      {"hidden, pointer on screen row 0 over it: back to top 0",
       {1000, 0},
       {980, -420, kW, kH},
       {980, 0}},
      {"hidden, pointer on row 1: back", {1000, 1}, {980, -420, kW, kH}, {980, 0}},
      {"hidden, pointer on row 2 (the bottom row counts): back",
       {1000, 2},
       {980, -420, kW, kH},
       {980, 0}},
      {"hidden, pointer on row 3: stays hidden", {1000, 3}, {980, -420, kW, kH}, {980, -420}},
      {"hidden, pointer left of it: stays hidden", {979, 0}, {980, -420, kW, kH}, {980, -420}},
      {"pointer on the right column counts as inside", {1180, 100}, {980, 0, kW, kH}, {980, 0}},
      {"pointer one past the right column is outside",
       {1181, 100},
       {980, 0, kW, kH},
       {980, 2 - kH}},
      {"pointer on the left column counts as inside", {980, 100}, {980, 0, kW, kH}, {980, 0}},
      {"partly above the edge, pointer inside: to top 0", {600, 0}, {500, -100, kW, kH}, {500, 0}},
      {"partly off the left edge, pointer inside: left 0", {0, 200}, {-50, 100, kW, kH}, {0, 100}},
      {"past the right edge, pointer inside: right edge on screen",
       {1250, 200},
       {1200, 100, kW, kH},
       {1080, 100}},
      {"exactly at the right edge: stays", {1100, 200}, {1080, 100, kW, kH}, {1080, 100}},
      {"below the bottom, pointer inside: 30 pixels above it",
       {600, 800},
       {500, 700, kW, kH},
       {500, 1024 - kH - 30}},
      {"exactly at the bottom: stays", {600, 800}, {500, 1024 - kH, kW, kH}, {500, 1024 - kH}},
      {"off the left and above, pointer inside: both corrected", {0, 0}, {-30, -5, kW, kH}, {0, 0}},
  };
  for (const DockCase& c : cases) {
    // EXPECT lets the remaining cases run after a failure, and what names the one that failed.
    EXPECT_EQ(dockAndAutoHide(c.pointer, c.window, kScreen), c.expected) << c.what;
  }
}

// The keyboard's holder is placed as if the pointer were over it, wherever the pointer is.
TEST(DockAndAutoHide, ToolbarHoldingTheKeyboardStaysInView) {
  // The pointer lies outside the window in each of these, so the flag alone accounts for the
  // result.
  const DockCase cases[] = {
      {"hidden: comes into view", {0, 600}, {980, -420, kW, kH}, {980, 0}},
      {"at the edge: does not hide", {0, 600}, {980, 0, kW, kH}, {980, 0}},
      {"below the edge: stays", {0, 600}, {980, 1, kW, kH}, {980, 1}},
      {"partly off the left edge: on the screen", {900, 900}, {-50, 100, kW, kH}, {0, 100}},
  };
  for (const DockCase& c : cases) {
    EXPECT_EQ(dockAndAutoHide(c.pointer, c.window, kScreen, true), c.expected) << c.what;
  }
  // Once it has given the keyboard back, the pointer away hides it again.
  EXPECT_EQ(dockAndAutoHide({0, 600}, {980, 0, kW, kH}, kScreen, false), (DockPlace{980, -420}));
}

// Steps through hiding, coming back, staying and hiding again, with ASSERT where the next step
// builds on the place returned.
TEST(DockAndAutoHide, HiddenToolbarComesBackAndHidesAgain) {
  DockWindow window{980, 0, kW, kH};
  DockPlace place = dockAndAutoHide({0, 600}, window, kScreen);
  ASSERT_EQ(place, (DockPlace{980, -420}));
  window.top = place.top;
  place = dockAndAutoHide({1050, 1}, window, kScreen);
  ASSERT_EQ(place, (DockPlace{980, 0}));
  window.top = place.top;
  // Shown at top 0, the toolbar reaches down to row 422: a pointer at 300 keeps it, one at 500
  // hides it.
  EXPECT_EQ(dockAndAutoHide({1050, 300}, window, kScreen), (DockPlace{980, 0}));
  EXPECT_EQ(dockAndAutoHide({1050, 500}, window, kScreen), (DockPlace{980, -420}));
}

}  // namespace
}  // namespace varnock
