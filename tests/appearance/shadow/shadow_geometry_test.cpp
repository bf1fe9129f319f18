#include "appearance/shadow/shadow_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace varnock {
namespace {

std::vector<int> ringAlphas(int size) {
  std::vector<int> alphas;
  for (int ring = 1; ring <= size; ++ring) {
    alphas.push_back(shadowRingAlpha(size, ring));
  }
  return alphas;
}

TEST(ShadowRingAlpha, RingsDarkenTowardsTheWindowAndWideShadowsSpreadMore) {
  const struct {
    int size;
    std::vector<int> alphas;
  } cases[] = {
      {1, {100}},
      {2, {50, 100}},
      {3, {33, 66, 99}},
      {5, {20, 40, 60, 80, 100}},
      {8, {12, 24, 36, 48, 60, 72, 84, 96}},
      {9, {16, 32, 48, 64, 80, 96, 112, 128, 144}},
      {10, {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ringAlphas(c.size), c.alphas) << "size " << c.size;
  }
}

TEST(ShadowRingAlpha, VeryWideShadowsFadeToNothingAndStayInAByte) {
  // 150 spread over more than 150 rings leaves no opacity per ring.
  EXPECT_EQ(shadowAlphaStep(150), 1);
  EXPECT_EQ(shadowAlphaStep(151), 0);
  for (int size : {9, 37, 150, 151, 1000}) {
    for (int ring = 1; ring <= size; ++ring) {
      const int alpha = shadowRingAlpha(size, ring);
      ASSERT_GE(alpha, 0);
      ASSERT_LE(alpha, 150) << "size " << size << " ring " << ring;
    }
  }
}

TEST(ShadowRingAlpha, NoRingOutsideOneToSize) {
  const struct {
    int size;
    int ring;
  } cases[] = {{0, 0}, {0, 1}, {-3, 1}, {5, 0}, {5, 6}, {5, -1}, {INT_MIN, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(shadowRingAlpha(c.size, c.ring), 0) << c.size << "/" << c.ring;
  }
  EXPECT_EQ(shadowAlphaStep(0), 0);
  EXPECT_EQ(shadowAlphaStep(-5), 0);
}

TEST(ShadowArgb, SwapsRedAndBlueAndPutsAlphaOnTop) {
  const struct {
    std::uint32_t colour;  // 0x00BBGGRR
    int alpha;
    std::uint32_t argb;  // 0xAARRGGBB
  } cases[] = {
      {0x005A5A5A, 33, 0x215A5A5A},    // the launcher's grey, outermost of 3 rings
      {0x00112233, 0x80, 0x80332211},  // byte order
      {0x000000FF, 100, 0x64FF0000},   // pure red
      {0x00FF0000, 150, 0x960000FF},   // pure blue
      {0x0000FF00, 0, 0x0000FF00},     // transparent green
      {0x00FFFFFF, 255, 0xFFFFFFFF},
      {0xFF123456, 1, 0x01563412},    // a set top byte of the colour does not leak in
      {0x00123456, 256, 0x00563412},  // only the low byte of alpha counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shadowArgb(c.colour, c.alpha), c.argb) << std::hex << c.colour << " " << c.alpha;
  }
}

TEST(ShadowPlacement, GrowsTheOwnerBySizeOnEverySide) {
  const struct {
    ShadowRect owner;
    int size;
    ShadowRect expected;
  } cases[] = {
      {{100, 50, 300, 200}, 3, {97, 47, 306, 206}},
      {{0, 0, 1, 1}, 5, {-5, -5, 11, 11}},
      {{-1920, -40, 800, 600}, 9, {-1929, -49, 818, 618}},  // on a monitor left of the primary
      {{10, 10, 40, 30}, 0, {10, 10, 40, 30}},              // a window whose width is unset
  };
  for (const auto& c : cases) {
    const auto place = shadowPlacement(c.owner, c.size);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(*place, c.expected);
  }
}

TEST(ShadowPlacement, NothingForAnEmptyOwnerOrNumbersThatDoNotFit) {
  const struct {
    ShadowRect owner;
    int size;
  } cases[] = {
      {{100, 100, 0, 200}, 3},     {{100, 100, 200, 0}, 3},     {{100, 100, -5, 20}, 3},
      {{0, 0, 100, 100}, INT_MAX}, {{INT_MIN, 0, 100, 100}, 1}, {{0, 0, INT_MAX - 1, 100}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(shadowPlacement(c.owner, c.size).has_value())
        << c.owner.left << "," << c.owner.top << " " << c.owner.width << "x" << c.owner.height
        << " size " << c.size;
  }
}

TEST(ShadowRingOutline, OutermostRingAtTheBorderInnermostAgainstTheOwner) {
  const struct {
    int size;
    int width;
    int height;
  } cases[] = {{1, 12, 8}, {3, 306, 206}, {5, 110, 60}, {9, 100, 100}};
  for (const auto& c : cases) {
    const RingOutline outer = shadowRingOutline(1, c.width, c.height);
    EXPECT_EQ(outer, (RingOutline{0.0f, 0.0f, c.width - 1.0f, c.height - 1.0f}));
    // The owner's area is [size, width - size) x [size, height - size); the innermost ring's
    // lines run on the pixels just outside it.
    const RingOutline inner = shadowRingOutline(c.size, c.width, c.height);
    EXPECT_EQ(inner.x, c.size - 1.0f);
    EXPECT_EQ(inner.y, c.size - 1.0f);
    EXPECT_EQ(inner.x + inner.width, static_cast<float>(c.width - c.size));
    EXPECT_EQ(inner.y + inner.height, static_cast<float>(c.height - c.size));
  }
}

}  // namespace
}  // namespace varnock
