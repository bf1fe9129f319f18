#pragma once
// Arithmetic of the scrolling label: where the text starts, where each tick moves it, where
// its repeated copies go. Sizes are the label's client area W x H and the measured text tw x th.

#include <cstdint>
#include <vector>

namespace varnock {

struct DecorRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  [[nodiscard]] int width() const { return right - left; }
  [[nodiscard]] int height() const { return bottom - top; }
  bool operator==(const DecorRect&) const = default;
};

enum MarqueeDirection : int { kScrollLeft = 0, kScrollUp = 1, kScrollRight = 2, kScrollDown = 3 };

// Pixels the text moves on every tick.
inline constexpr int kMarqueeStep = 5;

// DrawText flags the layout decides on (the values of winuser.h).
inline constexpr std::uint32_t kDtCenter = 0x1;
inline constexpr std::uint32_t kDtRight = 0x2;
inline constexpr std::uint32_t kDtWordBreak = 0x10;
inline constexpr std::uint32_t kDtSingleLine = 0x20;
inline constexpr std::uint32_t kDtCalcRect = 0x400;
inline constexpr std::uint32_t kDtNoPrefix = 0x800;
inline constexpr std::uint32_t kDtEditControl = 0x2000;

struct MarqueeSettings {
  int direction = kScrollLeft;
  bool continuous = false;
  int inset = 0;
  int horizontalAlign = 0;  // up or down: 0 left, 1 centre, 2 right
  int verticalAlign = 1;    // left or right, multi-line text: 0 top, 1 centre, 2 bottom
};

// A direction outside 0..3 scrolls left; a negative inset is none.
[[nodiscard]] int validDirection(int direction);
[[nodiscard]] int validInset(int inset);

// Format and measuring rectangle, before the text is measured.
struct MarqueeMeasure {
  std::uint32_t format = 0;  // without kDtCalcRect
  DecorRect bounds;
};
[[nodiscard]] MarqueeMeasure marqueeMeasure(const MarqueeSettings& settings, int width, int height,
                                            bool hasLineBreak);

struct MarqueeLayout {
  std::uint32_t format = 0;
  DecorRect textRect;  // the first copy
};
// Start place of the first copy, from the measured text size.
[[nodiscard]] MarqueeLayout marqueeLayout(const MarqueeSettings& settings, std::uint32_t format,
                                          int width, int height, int textWidth, int textHeight);

// One tick: the first copy moved by kMarqueeStep, jumping back once it has left the label.
// A rectangle less than one pixel wide stays where it is.
[[nodiscard]] DecorRect marqueeStep(const MarqueeSettings& settings, const DecorRect& textRect,
                                    int width, int height);

// Rectangles of the copies to draw, the first copy first: those that still reach into the
// label, at most one unless continuous.
[[nodiscard]] std::vector<DecorRect> marqueeCopies(const MarqueeSettings& settings,
                                                   const DecorRect& textRect, int width,
                                                   int height);

}  // namespace varnock
