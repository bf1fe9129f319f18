#pragma once
// How well one colour reads on another: the contrast ratio of their relative luminances (as WCAG 2
// measures it), in integers. Freestanding, for the skin library, which has no C runtime: the only
// floating point runs while compiling, to make the table of linear light.
#include <stdint.h>

#include "appearance/skin/skin_format.h"

namespace varnock::skinformat {

// Linear light of an 8-bit sRGB channel, 0 to 1; x^2.4 as x^2 times the root y of y^5 = x^2.
constexpr double linearLight(int channel) {
  const double c = channel / 255.0;
  if (c <= 0.04045) {
    return c / 12.92;
  }
  const double x = (c + 0.055) / 1.055;
  const double square = x * x;
  double root = 1.0;  // from above, Newton's steps fall straight onto the root
  for (int i = 0; i < 40; ++i) {
    root = (4 * root + square / (root * root * root * root)) / 5;
  }
  return square * root;
}

struct LinearLightTable {
  uint16_t values[256];  // 0 to 10,000
};

constexpr LinearLightTable makeLinearLightTable() {
  LinearLightTable table{};
  for (int i = 0; i < 256; ++i) {
    table.values[i] = static_cast<uint16_t>(linearLight(i) * 10000 + 0.5);
  }
  return table;
}

inline constexpr LinearLightTable kLinearLight = makeLinearLightTable();

// Relative luminance of a COLORREF value: 0 (black) to 10,000 (white).
constexpr int luminanceOf(uint32_t colour) {
  return (2126 * kLinearLight.values[redOf(colour)] + 7152 * kLinearLight.values[greenOf(colour)] +
          722 * kLinearLight.values[blueOf(colour)] + 5000) /
         10000;
}

// The contrast ratio of two colours in hundredths: 100 for equal ones, 2,100 for black on white.
constexpr int contrastOf(uint32_t a, uint32_t b) {
  const int la = luminanceOf(a);
  const int lb = luminanceOf(b);
  const int light = la > lb ? la : lb;
  const int dark = la > lb ? lb : la;
  return (light + 500) * 100 / (dark + 500);
}

// 4.5 : 1, what WCAG asks of text at the sizes of the program's labels.
inline constexpr int kLegibleContrast = 450;

// The first of `candidates` that reads on `background` (at kLegibleContrast or more), else the
// one of them that reads best.
constexpr uint32_t legibleOn(uint32_t background, const uint32_t* candidates, int count) {
  uint32_t best = candidates[0];
  int bestContrast = 0;
  for (int i = 0; i < count; ++i) {
    const int contrast = contrastOf(candidates[i], background);
    if (contrast >= kLegibleContrast) {
      return candidates[i];
    }
    if (contrast > bestContrast) {
      best = candidates[i];
      bestContrast = contrast;
    }
  }
  return best;
}

}  // namespace varnock::skinformat
