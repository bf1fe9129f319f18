#include "text/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace varnock {
namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// Exact powers of ten up to 1e22; beyond that repeated multiplication, which is at least the
// same on every platform (std::pow is not).
double powerOfTen(int n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n <= 22) return kExact[n];
  double p = kExact[22];
  for (int i = 22; i < n && std::isfinite(p); ++i) p *= 10.0;
  return p;
}

// Decimal digits of a finite non-negative value: `digits` significant digits and the decimal
// exponent of the first one. With exact = true every digit of the binary value is produced
// (no rounding at all happens below 120 digits for float and ordinary doubles).
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// printf's %e rather than std::to_chars: both give correctly rounded digits, and the tables
// behind std::to_chars and std::from_chars for double would be a fifth of the program.
DecimalDigits scientificDigits(double value, int precision) {
  char buffer[512];
  const int written = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
  const char* const end = buffer + std::clamp(written, 0, static_cast<int>(sizeof buffer) - 1);
  DecimalDigits d;
  const char* p = buffer;
  for (; p != end && *p != 'e'; ++p) {
    if (isDigit(*p)) d.digits += *p;
  }
  if (p == end) return d;
  const bool negativeExponent = p[1] == '-';
  for (p += 2; p != end && isDigit(*p); ++p) d.exponent = d.exponent * 10 + (*p - '0');
  if (negativeExponent) d.exponent = -d.exponent;
  return d;
}

// %g layout of `precision` significant digits with the exponent written as e, a sign and at
// least three digits; trailing zeros and a bare decimal point are dropped.
Text formatGeneral(bool negative, DecimalDigits d, int precision) {
  Text out = negative ? "-" : "";
  std::string& digits = d.digits;
  if (d.exponent < -4 || d.exponent >= precision) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += d.exponent < 0 ? "e-" : "e+";
    std::string exponent = std::to_string(std::abs(d.exponent));
    if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), '0');
    return out + exponent;
  }
  std::string intPart;
  std::string fraction;
  if (d.exponent >= 0) {
    intPart = digits.substr(0, static_cast<std::size_t>(d.exponent) + 1);
    fraction = digits.substr(static_cast<std::size_t>(d.exponent) + 1);
  } else {
    intPart = "0";
    fraction = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += intPart;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

Text nonFiniteText(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

}  // namespace

Text foldFullWidth(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t step = gbkCharLength(text, pos);
    if (step == 2) {
      const auto lead = static_cast<unsigned char>(text[pos]);
      const auto trail = static_cast<unsigned char>(text[pos + 1]);
      if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        out += static_cast<char>(trail - 0x80);
      } else if (lead == 0xA1 && trail == 0xA1) {
        out += ' ';
      } else if (lead == 0xA1 && trail == 0xAB) {
        out += '~';
      } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
        out += '*';
      } else {
        out.append(text, pos, 2);
      }
    } else {
      out += text[pos];
    }
    pos += step;
  }
  return out;
}

int toInt(std::string_view text) {
  const Text folded = foldFullWidth(text);
  std::size_t i = 0;
  while (i < folded.size() && isCSpace(folded[i])) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';
  long long value = 0;
  for (; i < folded.size() && isDigit(folded[i]); ++i) {
    value = value * 10 + (folded[i] - '0');
    if (value > 2147483648LL) value = 2147483648LL;  // saturate; the clamp below finishes it
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

int toInt(double number) { return clampToInt(std::trunc(number)); }

double toDouble(std::string_view text) {
  const Text folded = foldFullWidth(text);
  const std::size_t n = folded.size();
  std::size_t i = 0;
  while (i < n && isCSpace(folded[i])) ++i;
  bool negative = false;
  if (i < n && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';

  std::string mantissa;  // digits with the point, as written
  bool anyDigit = false;
  int firstNonZero = INT_MAX;  // decimal exponent estimate of the leading non-zero digit
  int pointIndex = -1;
  int digitCount = 0;
  for (; i < n && (isDigit(folded[i]) || (folded[i] == '.' && pointIndex < 0)); ++i) {
    if (folded[i] == '.') {
      pointIndex = digitCount;
    } else {
      anyDigit = true;
      if (folded[i] != '0' && firstNonZero == INT_MAX) firstNonZero = digitCount;
      ++digitCount;
    }
    mantissa += folded[i];
  }
  if (!anyDigit) return 0.0;
  if (pointIndex < 0) pointIndex = digitCount;

  long exponent = 0;
  if (i < n && (folded[i] == 'e' || folded[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (folded[j] == '+' || folded[j] == '-')) expNegative = folded[j++] == '-';
    if (j < n && isDigit(folded[j])) {
      for (; j < n && isDigit(folded[j]); ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (folded[j] - '0');
      }
      if (expNegative) exponent = -exponent;
    }
  }
  if (firstNonZero == INT_MAX) return negative ? -0.0 : 0.0;

  // strtod (correctly rounded; no locale is ever set, so the point is '.') gives infinity
  // beyond the largest double and 0 below the smallest, as the digits call for.
  const std::string number = mantissa + "e" + std::to_string(exponent);
  const double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

float toFloat(std::string_view text) { return toFloat(toDouble(text)); }

float toFloat(double number) {
  // Beyond the largest float by half a unit or more rounds to infinity.
  if (std::isfinite(number) && std::fabs(number) >= 0x1.ffffffp127) {
    return number < 0 ? -std::numeric_limits<float>::infinity()
                      : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(number);
}

int floorToInt(double x) {
  if (!std::isfinite(x)) return clampToInt(x);
  const double whole = std::trunc(x);
  const double fraction = x - whole;
  if (std::fabs(fraction) > 0.999999999999) x = whole + (fraction > 0 ? 1.0 : -1.0);
  return clampToInt(std::floor(x));
}

Text intToText(int n) { return std::to_string(n); }

Text floatToText(float x) {
  const double value = x;
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0.0) return "0";
  // Every digit of the binary value, so that the half-away rounding below sees the true tie.
  DecimalDigits d = scientificDigits(std::fabs(value), 120);
  const bool roundUp = d.digits[6] >= '5';
  d.digits.resize(6);
  if (roundUp) {
    int i = 5;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
      d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      d.digits = "100000";
      ++d.exponent;
    } else {
      ++d.digits[static_cast<std::size_t>(i)];
    }
  }
  return formatGeneral(value < 0, d, 6);
}

Text doubleToText(double x) {
  if (!std::isfinite(x)) return nonFiniteText(x);
  if (x == 0.0) return "0";
  return formatGeneral(x < 0, scientificDigits(std::fabs(x), 12), 13);
}

double round(double x, int digits) {
  if (x == 0.0 || !std::isfinite(x)) return x == 0.0 ? 0.0 : x;
  const double magnitude = std::fabs(x);
  // Clamp so that the power stays finite or harmlessly infinite without endless loops.
  const int n = std::max(-400, std::min(400, digits));
  const double power = powerOfTen(std::abs(n));
  const double scaled = n >= 0 ? magnitude * power : magnitude / power;
  // At this size a double has no fractional digits left: the value is already rounded.
  if (!std::isfinite(scaled) || scaled >= 0x1p52) return x;
  const double shifted = scaled + 1e-12;
  double whole = std::floor(shifted);
  if (shifted - whole >= 0.5) whole += 1.0;
  if (whole == 0.0) return 0.0;
  const double result = n >= 0 ? whole / power : whole * power;
  return x < 0 ? -result : result;
}

}  // namespace varnock
