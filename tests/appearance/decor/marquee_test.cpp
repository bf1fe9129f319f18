/*
 * Follows scrolling text through pure rectangle arithmetic, with text sizes given as numbers
 * instead of measured. marqueeMeasure chooses the format and the bounds to measure in,
 * marqueeLayout uses that format to place the text at its start, marqueeStep moves the rectangle
 * by one tick, and marqueeCopies turns it into the rectangles to draw. The rectangle is passed in
 * and returned at each tick.
 */
#include "appearance/decor/marquee.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

constexpr int kW = 232;
constexpr int kH = 24;

TEST(Marquee, StartPlaceByDirectionAndContinuity) {
  // Without continuous the text starts outside the inset area and moves in: leftward at 232 - 5 =
  // 227, rightward with its right edge at 5, so at -95. Continuous text starts inside it; both
  // vertical directions then end at 24 - 5 = 19.
  struct Case {
    int direction;
    bool continuous;
    DecorRect expected;
  } cases[] = {
      // 100 x 12 text in a 232 x 24 label with inset 5; single-line text is centred across.
      {kScrollLeft, false, {227, 6, 327, 18}}, {kScrollLeft, true, {5, 6, 105, 18}},
      {kScrollRight, false, {-95, 6, 5, 18}},  {kScrollRight, true, {127, 6, 227, 18}},
      {kScrollUp, false, {5, 19, 105, 31}},    {kScrollUp, true, {5, 7, 105, 19}},
      {kScrollDown, false, {5, -7, 105, 5}},   {kScrollDown, true, {5, 7, 105, 19}},
  };
  for (const Case& c : cases) {
    const MarqueeSettings s{c.direction, c.continuous, 5};
    const MarqueeMeasure measure = marqueeMeasure(s, kW, kH, false);
    EXPECT_EQ(marqueeLayout(s, measure.format, kW, kH, 100, 12).textRect, c.expected)
        << c.direction << c.continuous;
  }
}

TEST(Marquee, MeasureFormatFollowsDirectionAndLineBreaks) {
  const MarqueeSettings left{kScrollLeft, false, 5};
  EXPECT_EQ(marqueeMeasure(left, kW, kH, false).format, kDtNoPrefix | kDtSingleLine);
  // The bounds run 1000 past the label along the direction of travel, so long text is not held to
  // the label's size there; the inset narrows only the other axis.
  EXPECT_EQ(marqueeMeasure(left, kW, kH, false).bounds, (DecorRect{0, 5, kW + 1000, kH - 5}));
  EXPECT_EQ(marqueeMeasure(left, kW, kH, true).format, kDtNoPrefix);
  const MarqueeSettings up{kScrollUp, false, 5};
  // Vertical scrolling never asks for a single line: text wraps at the label's width less both
  // insets, 222 pixels.
  EXPECT_EQ(marqueeMeasure(up, kW, kH, false).format, kDtNoPrefix | kDtWordBreak | kDtEditControl);
  EXPECT_EQ(marqueeMeasure(up, kW, kH, false).bounds, (DecorRect{5, 0, kW - 5, kH + 1000}));
}

TEST(Marquee, MultiLineTextIsPlacedByVerticalAlignment) {
  // The inset leaves 5 to 19, 14 pixels for 20 of text. Top alignment gives 5, centre 5 + (14 -
  // 20) / 2 = 2, bottom 19 - 20 = -1.
  struct Case {
    int align;
    int top;
  } cases[] = {{0, 5}, {1, 2}, {2, -1}};
  for (const Case& c : cases) {
    MarqueeSettings s{kScrollLeft, false, 5};
    s.verticalAlign = c.align;
    const std::uint32_t format = marqueeMeasure(s, kW, kH, true).format;
    EXPECT_EQ(marqueeLayout(s, format, kW, kH, 100, 20).textRect.top, c.top) << c.align;
  }
}

TEST(Marquee, EachTickMovesFivePixelsAndWrapsOnceTheTextHasLeft) {
  const MarqueeSettings s{kScrollLeft, false, 5};
  DecorRect r{10, 6, 110, 18};
  r = marqueeStep(s, r, kW, kH);
  EXPECT_EQ(r, (DecorRect{5, 6, 105, 18}));
  // Right edge at 9: one more step leaves it at 4, left of the inset: back in from the right.
  r = {-91, 6, 9, 18};
  // Re-entry is at the label's full width, 232, not at the start place of 227.
  EXPECT_EQ(marqueeStep(s, r, kW, kH), (DecorRect{kW, 6, kW + 100, 18}));
  // Right edge exactly at the inset after the move stays.
  r = {-90, 6, 10, 18};
  EXPECT_EQ(marqueeStep(s, r, kW, kH), (DecorRect{-95, 6, 5, 18}));
}

TEST(Marquee, WrapsInEveryDirection) {
  // Continuous text steps back by its size plus a gap of 5, which is where the next copy already
  // stands, so no jump shows. Leftward, -98 moves to -103 and then to -103 + 105 = 2; downward, 22
  // moves to 27 and then to 27 - 17 = 10.
  struct Case {
    int direction;
    bool continuous;
    DecorRect before;
    DecorRect after;
  } cases[] = {
      {kScrollLeft, true, {-98, 0, 2, 10}, {2, 0, 102, 10}},
      {kScrollRight, false, {230, 0, 330, 10}, {-100, 0, 0, 10}},
      {kScrollRight, true, {230, 0, 330, 10}, {130, 0, 230, 10}},
      {kScrollUp, false, {0, -10, 100, 2}, {0, kH, 100, kH + 12}},
      {kScrollDown, true, {0, 22, 100, 34}, {0, 10, 100, 22}},
  };
  for (const Case& c : cases) {
    const MarqueeSettings s{c.direction, c.continuous, 0};
    EXPECT_EQ(marqueeStep(s, c.before, kW, kH), c.after) << c.direction << c.continuous;
  }
}

TEST(Marquee, EmptyTextNeverMoves) {
  const MarqueeSettings s{kScrollLeft, false, 0};
  // An empty rectangle comes back unchanged, not shifted by 5.
  EXPECT_EQ(marqueeStep(s, DecorRect{}, kW, kH), DecorRect{});
  EXPECT_TRUE(marqueeCopies(s, DecorRect{}, kW, kH).empty());
}

TEST(Marquee, CopiesAreDrawnWhileTheyReachIntoTheLabel) {
  // Without continuous, a copy at the right edge (inset 0) is not drawn until it moves in.
  const MarqueeSettings single{kScrollLeft, false, 0};
  EXPECT_TRUE(marqueeCopies(single, {kW, 6, kW + 100, 18}, kW, kH).empty());
  EXPECT_EQ(marqueeCopies(single, {kW - 5, 6, kW + 95, 18}, kW, kH).size(), 1u);
  // Continuous: 100-wide copies 105 apart fill the label.
  const MarqueeSettings run{kScrollLeft, true, 0};
  const auto copies = marqueeCopies(run, {0, 6, 100, 18}, kW, kH);
  // A fourth copy would start at 315, past the label's 232.
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[1].left, 105);
  EXPECT_EQ(copies[2].left, 210);
}

TEST(Marquee, NegativeInsetAndDirectionAreMadeValid) {
  EXPECT_EQ(validInset(-3), 0);
  EXPECT_EQ(validInset(5), 5);
  // Directions run from 0 to 3; a value outside falls back to 0 and is not clamped to the nearest.
  EXPECT_EQ(validDirection(4), 0);
  EXPECT_EQ(validDirection(-1), 0);
  EXPECT_EQ(validDirection(3), 3);
}

}  // namespace
}  // namespace varnock
