#pragma once

#include <string_view>

#include "web/regex/regex_tree.h"

namespace varnock::regex {

// Parses a pattern. False on a syntax error (unbalanced parentheses, a quantifier with nothing
// to repeat, an unterminated class, a range out of order, an unknown group kind, a trailing
// backslash) and when groups nest deeper than the parser allows.
bool parsePattern(std::u16string_view pattern, bool ignoreCase, Tree& tree);

}  // namespace varnock::regex
