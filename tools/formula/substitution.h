#pragma once
#include <array>
#include <string>

namespace varnock {

constexpr int kFormulaParameterCount = 6;

// "{参数一}" .. "{参数六}" for 1..6 (GBK); empty text for any other number.
std::string formulaToken(int parameter);

struct FormulaParameter {
  bool checked = false;
  std::string value;
};

// Puts the values of the checked parameters in place of their tokens, parameter 1 first.
// A value brought in by one step is not searched again by that step, but a later step
// does see tokens that an earlier value brought in.
std::string substituteFormula(
    const std::string& formulaTemplate,
    const std::array<FormulaParameter, kFormulaParameterCount>& parameters);

// The file a save writes: the chosen path with ".txt" added, whatever it already ends in.
std::string formulaSavePath(const std::string& chosenPath);

}  // namespace varnock
