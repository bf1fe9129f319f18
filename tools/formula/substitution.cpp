/*
 * Fills in a formula template by replacing text, one pass for each checked parameter, each pass
 * working on the result of the one before. The tokens come from formulaToken, so the text put into
 * a template and the text searched for cannot drift apart.
 */
#include "tools/formula/substitution.h"

#include "text/text.h"

namespace varnock {

std::string formulaToken(int parameter) {
  static constexpr const char* kTokens[kFormulaParameterCount] = {
      "{参数一}", "{参数二}", "{参数三}", "{参数四}", "{参数五}", "{参数六}"};
  if (parameter < 1 || parameter > kFormulaParameterCount) {
    return {};
  }
  return kTokens[parameter - 1];
}

std::string substituteFormula(
    const std::string& formulaTemplate,
    const std::array<FormulaParameter, kFormulaParameterCount>& parameters) {
  std::string working = formulaTemplate;
  for (int n = 1; n <= kFormulaParameterCount; ++n) {
    const FormulaParameter& parameter = parameters[n - 1];
    // An unchecked parameter leaves its token standing in the result.
    if (parameter.checked) {
      // replace steps over whole double-byte characters and resumes after each inserted value.
      working = replace(working, formulaToken(n), parameter.value);
    }
  }
  return working;
}

std::string formulaSavePath(const std::string& chosenPath) { return chosenPath + ".txt"; }

}  // namespace varnock
