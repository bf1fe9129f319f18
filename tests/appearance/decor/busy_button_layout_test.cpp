/*
 * Checks the arithmetic of a button with a ring of eight busy dots: which dot is how strong at a
 * phase, the alpha for each strength, and where icon box, caption and dots go. Levels and dot
 * rectangles share one clockwise order, so entry i of one belongs to entry i of the other.
 */
#include "appearance/decor/busy_button_layout.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(BusyButton, LevelsCircleClockwiseWithTheStrongestBehindThePhase) {
  // Phases count from 1: the dot at the phase gets 30, each one after it 10 more, round to 100
  // just before it.
  EXPECT_EQ(busyDotLevels(1, 8), (std::vector<int>{30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(busyDotLevels(2, 8), (std::vector<int>{100, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(busyDotLevels(8, 8), (std::vector<int>{40, 50, 60, 70, 80, 90, 100, 30}));
  EXPECT_EQ(nextBusyPhase(0, 8), 1);
  EXPECT_EQ(nextBusyPhase(7, 8), 8);
  EXPECT_EQ(nextBusyPhase(8, 8), 1);
}

TEST(BusyButton, AlphaOfEachLevel) {
  const int expected[] = {76, 102, 127, 153, 178, 204, 229, 255};
  // The percentage of 255 is cut, not rounded: 30 gives 76.5, so 76.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(busyDotAlpha(30 + 10 * i), expected[i]);
}

TEST(BusyButton, IconBoxAndCaptionCentredTogether) {
  const ButtonLayout layout = buttonLayout(200, 32, 16, 24, 12);
  EXPECT_EQ(layout.iconRect, (DecorRect{77, 8, 93, 24}));
  // The caption starts 2 pixels after the icon box, 93 + 2 = 95; its top is (32 - 12) / 2 = 10.
  EXPECT_EQ(layout.textRect, (DecorRect{95, 10, 119, 22}));
  ASSERT_EQ(layout.dots.size(), 8u);
  const DecorRect expected[] = {{78, 9, 82, 13},  {83, 9, 87, 13},  {88, 9, 92, 13},
                                {88, 14, 92, 18}, {88, 19, 92, 23}, {83, 19, 87, 23},
                                {78, 19, 82, 23}, {78, 14, 82, 18}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(layout.dots[i], expected[i]) << "dot " << i + 1;
}

TEST(BusyButton, CaptionAloneIsCentred) {
  const ButtonLayout layout = buttonLayout(200, 32, 0, 24, 12);
  EXPECT_EQ(layout.textRect, (DecorRect{88, 10, 112, 22}));
  EXPECT_EQ(layout.iconRect, DecorRect{});
  EXPECT_TRUE(layout.dots.empty());
}

TEST(BusyButton, TooNarrowPutsTheIconBoxAtTheLeftEdge) {
  const ButtonLayout layout = buttonLayout(40, 32, 16, 24, 12);
  EXPECT_EQ(layout.iconRect, (DecorRect{2, 8, 18, 24}));
  // The caption is cut to 18 of its 24 pixels, ending 2 before the button's edge.
  EXPECT_EQ(layout.textRect.left, 20);
  EXPECT_EQ(layout.textRect.right, 38);
  // Narrower still: the caption's rectangle collapses instead of turning round.
  EXPECT_EQ(buttonLayout(18, 32, 16, 24, 12).textRect.width(), 0);
}

TEST(BusyButton, NothingToShowLaysOutNothing) {
  const ButtonLayout layout = buttonLayout(200, 32, 0, 0, 0);
  EXPECT_EQ(layout.textRect, DecorRect{});
  EXPECT_TRUE(layout.dots.empty());
}

}  // namespace
}  // namespace varnock
