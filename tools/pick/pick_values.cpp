#include "tools/pick/pick_values.h"

#include <cmath>

#include "text/numbers.h"

namespace varnock {

PickCandidates pickCandidates(const std::string& picked) {
  // The millimetre value is an integer: the parse stops at a decimal point, so 1234.9 is 1234.
  const int millimetres = toInt(picked);
  // The converted values go through single precision: that is what decides 6 printed digits.
  const float metres = static_cast<float>(round(millimetres / 1000.0, 2));
  const float squareMetres = static_cast<float>(round(millimetres / 1000000.0, 2));
  const float value = toFloat(picked);
  const double plain = round(static_cast<double>(value), 2);
  return {floatToText(metres), floatToText(squareMetres), doubleToText(plain),
          !std::isfinite(value)};
}

const char* pickOperator(int index) {
  static constexpr const char* kOperators[4] = {"+", "-", "*", "/"};
  return (index >= 0 && index < 4) ? kOperators[index] : kOperators[0];
}

bool pickOutOfRange(const std::string& picked, const PickSettings& settings) {
  return !picked.empty() && !settings.convert && pickCandidates(picked).plainOutOfRange;
}

std::string pickAppendText(const std::string& picked, const PickSettings& settings) {
  if (picked.empty() || pickOutOfRange(picked, settings)) {
    return {};
  }
  const PickCandidates candidates = pickCandidates(picked);
  const std::string& chosen = !settings.convert       ? candidates.plain
                              : settings.squareMetres ? candidates.squareMetre
                                                      : candidates.metre;
  return chosen + pickOperator(settings.operatorIndex);
}

std::string bracketAppendText(int operatorIndex) {
  return std::string("()") + pickOperator(operatorIndex);
}

}  // namespace varnock
