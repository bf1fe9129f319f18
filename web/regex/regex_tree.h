// The syntax tree of a parsed pattern. Nodes live in one vector and refer to their children by
// index, so that neither building nor destroying a tree recurses.
#pragma once

#include <cstdint>
#include <vector>

#include "web/regex/regex_chars.h"

namespace varnock::regex {

enum class NodeKind : std::uint8_t {
  Empty,
  Char,       // ch
  Any,        // every character but the line feed
  Class,      // value = index into Tree::classes
  Concat,     // kids in order
  Alternate,  // kids are the alternatives
  Group,      // value = capture number, 0 for a non-capturing group; one kid
  LookAhead,  // negative; one kid
  Repeat,     // min, max, greedy; one kid; firstGroup..lastGroup are the captures inside
  LineStart,
  LineEnd,
  WordBoundary,
  NotWordBoundary,
  BackReference,  // value = capture number
};

struct Node {
  NodeKind kind = NodeKind::Empty;
  char16_t ch = 0;
  int value = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool greedy = true;
  bool negative = false;
  int firstGroup = 0;
  int lastGroup = -1;
  std::vector<int> kids;
};

struct Tree {
  std::vector<Node> nodes;
  std::vector<CharClass> classes;
  int root = -1;
  int groupCount = 0;
};

}  // namespace varnock::regex
