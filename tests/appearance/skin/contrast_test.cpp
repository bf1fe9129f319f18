// Contrast ratios in integers against the floating-point formula, and the choice of a legible
// text colour.
#include "appearance/skin/contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace varnock {
namespace {

using namespace skinformat;

// Each channel is turned into linear light, by a straight line near black and a power curve above.
// The weights add up to 1, so white has luminance 1.
double exactLuminance(std::uint32_t colour) {
  const auto linear = [](std::uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(redOf(colour)) + 0.7152 * linear(greenOf(colour)) +
         0.0722 * linear(blueOf(colour));
}

// The lighter colour is always on top, so the order of the arguments does not matter. Black and
// white give 1.05 / 0.05 = 21, which contrastOf reports as 2100.
double exactContrast(std::uint32_t a, std::uint32_t b) {
  const double la = exactLuminance(a);
  const double lb = exactLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastTest, TableOfLinearLightMatchesTheFormula) {
  for (int channel = 0; channel < 256; ++channel) {
    const double exact = channel / 255.0 <= 0.04045
                             ? channel / 255.0 / 12.92
                             : std::pow((channel / 255.0 + 0.055) / 1.055, 2.4);
    // The table holds integers on a scale of 10000; half a unit is the most that correct rounding
    // can be off.
    EXPECT_NEAR(kLinearLight.values[channel], exact * 10000, 0.5) << channel;
  }
}

TEST(ContrastTest, RatiosMatchTheFormulaToAHundredth) {
  const std::uint32_t colours[] = {rgb(0, 0, 0),       rgb(255, 255, 255), rgb(24, 64, 120),
                                   rgb(33, 46, 64),    rgb(55, 95, 145),   rgb(214, 228, 242),
                                   rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 140, 115)};
  for (std::uint32_t a : colours) {
    for (std::uint32_t b : colours) {
      EXPECT_NEAR(contrastOf(a, b) / 100.0, exactContrast(a, b), 0.015)
          << std::hex << a << " on " << b;
    }
  }
  EXPECT_EQ(contrastOf(rgb(0, 0, 0), rgb(255, 255, 255)), 2100);
  EXPECT_EQ(contrastOf(rgb(90, 90, 90), rgb(90, 90, 90)), 100);
}

TEST(ContrastTest, LegibleOnTakesTheFirstCandidateThatReads) {
  const std::uint32_t inkThenWhite[] = {rgb(33, 46, 64), rgb(255, 255, 255)};
  const std::uint32_t greys[] = {rgb(120, 120, 120), rgb(140, 140, 140)};
  struct Case {
    const char* name;
    std::uint32_t background;
    const std::uint32_t* candidates;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"dark ink on a deep blue band: white", rgb(24, 64, 120), inkThenWhite, rgb(255, 255, 255)},
      {"dark ink on a pale face: the ink", rgb(214, 228, 242), inkThenWhite, rgb(33, 46, 64)},
      {"neither reads on mid grey: the better one", rgb(128, 128, 128), greys, rgb(140, 140, 140)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(legibleOn(c.background, c.candidates, 2), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace varnock
