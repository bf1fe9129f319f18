#pragma once
// Arithmetic of the window shadow: ring opacities, ARGB colours and where the shadow goes.

#include <cstdint>
#include <optional>

namespace varnock {

// Opacity added per ring, outermost ring first: a narrow shadow spreads 100 over its rings,
// a wide one (9 or more) 150, so that it still darkens towards the window. 0 for a width <= 0.
int shadowAlphaStep(int size);

// Opacity of ring `ring` (1 = outermost .. size = innermost); 0 outside that range.
int shadowRingAlpha(int size, int ring);

// A COLORREF (0x00BBGGRR) with an opacity as a GDI+ ARGB value 0xAARRGGBB. Only the low byte
// of `alpha` is used.
std::uint32_t shadowArgb(std::uint32_t colour, int alpha);

struct ShadowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ShadowRect&) const = default;
};

// The shadow window's rectangle for an owner at `owner` with shadow width `size`: `size` pixels
// larger on every side. Empty when the owner has no area or the result does not fit in int.
std::optional<ShadowRect> shadowPlacement(const ShadowRect& owner, int size);

struct RingOutline {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const RingOutline&) const = default;
};

// The one-pixel outline of ring `ring` in a shadow bitmap of width x height: ring i runs
// i - 1 pixels in from the border.
RingOutline shadowRingOutline(int ring, int width, int height);

}  // namespace varnock
