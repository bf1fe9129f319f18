// Number parsing and printing with the same bytes on every platform: nothing here goes
// through the C runtime's atof or printf, whose results differ between runtimes.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// Full-width forms folded to ASCII (A3 A1..A3 FE -> 0x21..0x7E, A1 A1 -> space,
// A1 AB -> '~', A1 EE and A1 EF -> '*'); everything else is kept.
[[nodiscard]] Text foldFullWidth(std::string_view text);

// atoi after folding: leading white space, optional sign, decimal digits up to the first other
// byte; no digits gives 0. Values beyond the 32-bit range are clamped.
[[nodiscard]] int toInt(std::string_view text);
// Truncation toward zero; clamped to the 32-bit range, NaN gives 0.
[[nodiscard]] int toInt(double number);

// atof after folding: decimal digits with an optional point and exponent; nothing parsable
// gives 0. Correctly rounded; overflow gives an infinity of the sign.
[[nodiscard]] double toDouble(std::string_view text);
[[nodiscard]] float toFloat(std::string_view text);
// To single precision, nearest; beyond the largest float by half a unit or more gives an
// infinity of the sign (a plain cast would be undefined there).
[[nodiscard]] float toFloat(double number);

// Floor, except that a fractional part above 0.999999999999 in magnitude is carried first
// (2.9999999999999 gives 3). Clamped to the 32-bit range, NaN gives 0.
[[nodiscard]] int floorToInt(double x);

[[nodiscard]] Text intToText(int n);

// Rounded half away from zero to 6 significant digits, then written like %.6g with an
// exponent of at least three digits: 2.5, 3, 0.1, 1.23457e+006, 1e-005.
[[nodiscard]] Text floatToText(float x);
// Written like %.13g with an exponent of at least three digits.
[[nodiscard]] Text doubleToText(double x);

// Half away from zero at `digits` decimals (negative: tens, hundreds, ...):
// round(2.345, 2) = 2.35, round(1234, -2) = 1200. Zero stays (positive) zero.
[[nodiscard]] double round(double x, int digits);

}  // namespace varnock
