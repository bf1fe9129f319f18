// The flat program a pattern compiles to, run by the backtracking machine in regex_vm.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "web/regex/regex_chars.h"
#include "web/regex/regex_literal.h"

namespace varnock::regex {

enum class Op : std::uint8_t {
  Char,       // value: the character (already folded when fold is set)
  Any,        // every character but the line feed
  Class,      // value: class index
  String,     // value: offset into literals, min: length (folded when fold is set)
  Split,      // try x first, y on backtracking
  Jump,       // x
  Save,       // value: register that receives the position
  LineStart,  // flag: multi-line
  LineEnd,    // flag: multi-line
  WordBoundary,
  NotWordBoundary,
  BackReference,  // value: group
  LookStart,      // flag: negative; x: the instruction after the matching LookEnd
  LookEnd,
  RepeatStart,  // value: loop register
  RepeatLoop,   // value: loop register; min, max, flag: greedy; x: exit; a..b: registers to clear
  RepeatEnd,    // value: loop register; min; x: the RepeatLoop
  CharLoop,     // test/value: the character test; min, max, flag: greedy; a, b: next literal
  Match,
};

// How Char-like steps and CharLoop test one character.
enum class Test : std::uint8_t { Char, Any, Class };

struct Inst {
  Op op = Op::Match;
  Test test = Test::Char;
  bool flag = false;     // greedy, negative or multi-line, by op
  bool fold = false;     // compare folded characters
  bool hasNext = false;  // CharLoop: a and b are the characters that must follow the loop
  std::uint32_t value = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

// Which code units can begin a match: a bit per unit, or everything.
struct FirstChars {
  bool all = true;
  std::shared_ptr<std::bitset<0x10000>> bits;
};

// A pattern made of literals joined by lazy runs of any character, such as
// "ASD(.*?)A(.*?)ASD": searched literal by literal without the machine (regex_chain).
struct ChainGap {
  std::uint32_t group = 0;  // the capture that receives the run, 0 for none
  std::uint32_t min = 0;    // the fewest characters the run takes
};
struct Chain {
  std::vector<Literal> literals;  // one more than gaps: gap k lies between literal k and k + 1
  std::vector<ChainGap> gaps;
};

struct Program {
  std::vector<Inst> code;
  std::vector<CharClass> classes;
  std::u16string literals;
  int groupCount = 0;
  int slotCount = 0;      // 2 per group and 2 for the whole match
  int registerCount = 0;  // slots followed by two per loop (count, start of the iteration)
  bool ignoreCase = false;
  bool multiline = false;
  bool anchoredStart = false;  // every match begins at the start of a line (or of the text)
  Literal prefix;              // every match begins with this (empty text when nothing is known)
  FirstChars first;
  // A character every match contains (in one of its two case forms when they are equal under
  // ignoreCase): no match can begin after its last occurrence.
  bool hasRequired = false;
  char16_t required[2] = {0, 0};
  bool chained = false;  // chain holds the whole pattern
  Chain chain;
};

}  // namespace varnock::regex
