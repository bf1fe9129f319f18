#pragma once
// Arithmetic of the busy-indicator button: where the icon box, the caption and the eight
// squares of the indicator go, and how the indicator's intensity circles.

#include <vector>

#include "appearance/decor/marquee.h"

namespace varnock {

// One step of the busy indicator every this many milliseconds; eight steps make a turn.
inline constexpr int kBusyStepMs = 180;
inline constexpr int kBusyDotCount = 8;

// Button states: the numbers the decorator's state field holds.
enum ButtonFace : int { kFaceNormal = 0, kFaceHot = 2, kFacePressed = 3, kFaceDisabled = 4 };

// The next phase: one more, back to 1 past dotCount.
[[nodiscard]] int nextBusyPhase(int phase, int dotCount);

// Levels (percent of the accent colour) of dots 1..dotCount for a phase: dot `phase` gets 30,
// each following dot clockwise 10 more, so dot phase - 1 is the strongest.
[[nodiscard]] std::vector<int> busyDotLevels(int phase, int dotCount);

// Constant alpha (0..255) of a level.
[[nodiscard]] int busyDotAlpha(int level);

struct ButtonLayout {
  DecorRect iconRect;
  DecorRect textRect;
  std::vector<DecorRect> dots;  // clockwise from the top left; empty without an icon box
};

// Layout of a W x H button whose caption measures textWidth x textHeight, with an icon box of
// iconSize (0: none).
[[nodiscard]] ButtonLayout buttonLayout(int width, int height, int iconSize, int textWidth,
                                        int textHeight);

}  // namespace varnock
