/*
 * Pins down how parameter values replace their numbered tokens in a formula template, how each
 * token is spelled, and which path a saved formula gets. The substitution rows all go through one
 * loop, and together they fix the order of work: parameter one is replaced first, six last, each
 * pass reading the text the pass before it left.
 */
#include "tools/formula/substitution.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

using Parameters = std::array<FormulaParameter, kFormulaParameterCount>;

// Numbers count from one, as in the tokens, so {2, "7"} fills parameters[1]. The index is not
// checked: n must lie between 1 and kFormulaParameterCount.
Parameters checkedValues(std::initializer_list<std::pair<int, const char*>> checked) {
  Parameters parameters;
  for (const auto& [n, value] : checked) {
    parameters[n - 1] = {true, value};
  }
  return parameters;
}

TEST(FormulaSubstitution, Cases) {
  // Parameter two is not checked: its value does not count and its token stays.
  const Parameters oneCheckedTwoNot{{{true, "3"}, {false, "4"}}};
  // Two rows show the order at work. With one = "{参数二}" and two = "7", the first pass yields
  // "{参数二}" and the second "7". With two = "{参数一}", the pass for one is already over, so that text
  // stays.
  const struct {
    const char* name;
    const char* formulaTemplate;
    Parameters parameters;
    const char* expected;
  } cases[] = {
      {"unchecked token stays", "{参数一}*{参数二}+{参数一}", oneCheckedTwoNot, "3*{参数二}+3"},
      {"earlier value brings a later token", "{参数一}", checkedValues({{1, "{参数二}"}, {2, "7"}}),
       "7"},
      {"later value never reaches an earlier token", "{参数二}",
       checkedValues({{1, "9"}, {2, "{参数一}"}}), "{参数一}"},
      {"value holding its own token is not searched again", "{参数三}+{参数三}",
       checkedValues({{3, "({参数三})"}}), "({参数三})+({参数三})"},
      {"empty value removes the token", "({参数三})", checkedValues({{3, ""}}), "()"},
      {"nothing checked copies the template", "{参数一}+{参数六}", Parameters{},
       "{参数一}+{参数六}"},
      {"all six in order", "{参数一}{参数二}{参数三}{参数四}{参数五}{参数六}",
       checkedValues({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}}), "abcdef"},
      {"line breaks kept", "长{参数一}\r\n宽{参数二}", checkedValues({{1, "2"}, {2, "3"}}),
       "长2\r\n宽3"},
      {"token text is matched exactly", "{参数 一}{参数一}", checkedValues({{1, "x"}}),
       "{参数 一}x"},
      // 0xAA 0x7B is one double-byte character whose trail byte equals "{".
      {"no match starting on a trail byte", "\xAA\x7B\xB2\xCE\xCA\xFD\xD2\xBB}",
       checkedValues({{1, "5"}}), "\xAA\x7B\xB2\xCE\xCA\xFD\xD2\xBB}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substituteFormula(c.formulaTemplate, c.parameters), c.expected) << c.name;
  }
}

TEST(FormulaSubstitution, TokensAreTheGbkParameterWords) {
  EXPECT_EQ(formulaToken(1), "{参数一}");
  EXPECT_EQ(formulaToken(6), "{参数六}");
  // Numbers just outside one to six give an empty text, not a token.
  EXPECT_EQ(formulaToken(0), "");
  EXPECT_EQ(formulaToken(7), "");
}

TEST(FormulaSubstitution, SaveAlwaysAddsTxt) {
  EXPECT_EQ(formulaSavePath("C:\\f\\2024年3月5日9时"), "C:\\f\\2024年3月5日9时.txt");
  // An ending already present is not recognised, so a check for an existing file must use the
  // returned path, not the chosen one.
  EXPECT_EQ(formulaSavePath("C:\\f\\a.txt"), "C:\\f\\a.txt.txt");
}

}  // namespace
}  // namespace varnock
