/*
 * Turns a picked text into the piece it adds to the expression. The figure is read once and
 * written in three ways, the settings choose one of them, and a pick is refused when the text is
 * no number or the chosen way is out of range. Nothing is kept between calls, so the refusal and
 * the appended text are each worked out afresh from the same picked text and settings.
 */
#include "tools/pick/pick_values.h"

#include <cmath>
#include <optional>

#include "text/figures.h"
#include "text/numbers.h"
#include "tools/calc/running_result.h"

namespace varnock {

namespace {

PickCandidate singlePrecisionCandidate(float value) {
  // A value that is not finite still gets a text, so outOfRange has to be checked before the text
  // is used.
  return {floatToText(value), !std::isfinite(value)};
}

const PickCandidate& chosenCandidate(const PickCandidates& candidates,
                                     const PickSettings& settings) {
  // squareMetres counts only while convert is on.
  return !settings.convert       ? candidates.plain
         : settings.squareMetres ? candidates.squareMetre
                                 : candidates.metre;
}

}  // namespace

PickCandidates pickCandidates(const std::string& picked) {
  const std::optional<double> figure = readFigure(picked);
  // isNumber stays false here, which pickRefusal reports as NotANumber.
  if (!figure) return {};
  // The millimetres are whole: the decimal part is dropped, so 1234.9 is 1234.
  const double millimetres = std::trunc(*figure);
  // The converted values go through single precision: that is what decides 6 printed digits.
  const float value = toFloat(*figure);
  // 1234.9 comes to 1.23 as metres, 0 as square metres and 1234.9 as it is; only the plain value
  // keeps the decimal part of the figure.
  return {singlePrecisionCandidate(toFloat(round(millimetres / 1000.0, 2))),
          singlePrecisionCandidate(toFloat(round(millimetres / 1000000.0, 2))),
          {doubleToText(round(static_cast<double>(value), 2)), !std::isfinite(value)},
          true};
}

const char* pickOperator(int index) {
  static constexpr const char* kOperators[4] = {"+", "-", "*", "/"};
  return (index >= 0 && index < 4) ? kOperators[index] : kOperators[0];
}

PickRefusal pickRefusal(const std::string& picked, const PickSettings& settings) {
  // An empty pick is no refusal, so pickAppendText has to test for it separately.
  if (picked.empty()) return PickRefusal::None;
  const PickCandidates candidates = pickCandidates(picked);
  if (!candidates.isNumber) return PickRefusal::NotANumber;
  // Only the chosen way counts: a figure of 1e40 is beyond single precision as it is, but as
  // metres it is 1e37 and accepted.
  return chosenCandidate(candidates, settings).outOfRange ? PickRefusal::OutOfRange
                                                          : PickRefusal::None;
}

const char* pickRefusalText(PickRefusal refusal) {
  switch (refusal) {
    case PickRefusal::NotANumber:
      return "不是数字";
    case PickRefusal::OutOfRange:
      return "超出范围";
    case PickRefusal::None:
      break;
  }
  return "";
}

std::string pickAppendText(const std::string& picked, const PickSettings& settings) {
  if (picked.empty() || pickRefusal(picked, settings) != PickRefusal::None) {
    return {};
  }
  // The candidates are a temporary that lives to the end of this statement, so the reference into
  // it must be used up here and not kept. 1500 as metres with operator 0 gives "1.5+".
  return chosenCandidate(pickCandidates(picked), settings).text +
         pickOperator(settings.operatorIndex);
}

std::string pickRunningResultText(const std::string& expression) {
  return runningResultText(expression, TrailingOperator::LeftOut);
}

std::string bracketAppendText(int operatorIndex) {
  return std::string("()") + pickOperator(operatorIndex);
}

}  // namespace varnock
