/*
 * Computes the numbers a layered window shadow is drawn from: opacity by ring, colour in GDI+
 * order, the shadow's rectangle around its owner and the outline of a ring. The functions keep no
 * state.
 */
#include "appearance/shadow/shadow_geometry.h"

#include <climits>
#include <cstdint>

namespace varnock {

int shadowAlphaStep(int size) {
  if (size <= 0) {
    return 0;
  }
  // Integer division: size 3 gives 33, so its rings have 33, 66 and 99; size 9 gives 16, ending at
  // 144. Above 150 the step is 0 and the rings are fully transparent.
  return size <= 8 ? 100 / size : 150 / size;
}

int shadowRingAlpha(int size, int ring) {
  if (ring < 1 || ring > size) {
    return 0;
  }
  return ring * shadowAlphaStep(size);
}

std::uint32_t shadowArgb(std::uint32_t colour, int alpha) {
  const std::uint32_t red = colour & 0xFFu;
  const std::uint32_t green = (colour >> 8) & 0xFFu;
  const std::uint32_t blue = (colour >> 16) & 0xFFu;
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) & 0xFFu;
  return (a << 24) | (red << 16) | (green << 8) | blue;
}

std::optional<ShadowRect> shadowPlacement(const ShadowRect& owner, int size) {
  if (owner.width <= 0 || owner.height <= 0) {
    return std::nullopt;
  }
  // Worked in 64 bits so that an owner near the limits of int is refused instead of overflowing.
  const std::int64_t n = size;
  const std::int64_t left = std::int64_t{owner.left} - n;
  const std::int64_t top = std::int64_t{owner.top} - n;
  const std::int64_t width = std::int64_t{owner.width} + 2 * n;
  const std::int64_t height = std::int64_t{owner.height} + 2 * n;
  auto fits = [](std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
  if (!fits(left) || !fits(top) || width <= 0 || height <= 0 || !fits(width) || !fits(height)) {
    return std::nullopt;
  }
  return ShadowRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                    static_cast<int>(height)};
}

// Ring 3 in a width of 106 starts at 2 and is 101 wide, so its right edge is at 103, two pixels in
// from the last column, 105.
RingOutline shadowRingOutline(int ring, int width, int height) {
  const float inset = static_cast<float>(ring - 1);
  return RingOutline{inset, inset,
                     static_cast<float>(std::int64_t{width} - 2 * std::int64_t{ring} + 1),
                     static_cast<float>(std::int64_t{height} - 2 * std::int64_t{ring} + 1)};
}

}  // namespace varnock
