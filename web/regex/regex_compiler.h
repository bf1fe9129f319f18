#pragma once

#include "web/regex/regex_program.h"
#include "web/regex/regex_tree.h"

namespace varnock::regex {

// Turns a parsed tree into a flat program and works out what a search may skip: the literal
// prefix every match starts with, the set of possible first characters, start anchoring.
void compileTree(Tree tree, bool ignoreCase, bool multiline, Program& program);

}  // namespace varnock::regex
