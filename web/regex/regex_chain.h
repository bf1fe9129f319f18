// Patterns that are literals joined by lazy runs of any character, such as the program's
// "ASD(.*?)A(.*?)A(.*?)ASD": found by scanning for one literal after another.
//
// When no literal holds a line feed, the backtracking machine's first match from a start is the
// one that takes the first place after each run where the next literal stands: taking a later
// place for one literal only moves the later literals further on, and a run cannot cross a line
// feed. For the same reason, once a literal is missing before the end of a line, no start
// before that line feed can match either, so the search goes on after it: the work stays linear
// in the subject where the machine would try every start and every split of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "web/regex/regex.h"
#include "web/regex/regex_program.h"
#include "web/regex/regex_tree.h"
#include "web/regex/regex_vm.h"

namespace varnock::regex {

// Fills chain when the tree is such a pattern: a literal, then any number of a lazy run
// (".*?", ".+?" or ".{n,}?", captured or not) followed by a literal, where no literal holds a
// line feed.
bool chainFromTree(const Tree& tree, bool ignoreCase, Chain& chain);

// Searches like Machine, for a program whose chain holds the pattern.
class ChainSearch {
 public:
  ChainSearch(const Program& program, std::u16string_view subject, std::uint64_t stepBudget);

  // out receives the whole match and every group.
  Outcome search(std::ptrdiff_t from, Span* out);
  std::uint64_t steps() const { return steps_; }

 private:
  using Pos = std::ptrdiff_t;

  // The first line feed at or after from, or the subject's length.
  Pos lineEnd(Pos from, std::uint64_t& scanned);

  const Program& program_;
  const char16_t* s_;
  Pos n_;
  std::uint64_t steps_ = 0;
  std::uint64_t stepBudget_;
  std::vector<Span> runs_;  // where each run of the current attempt stands
  // lineFeed_: the first line feed at or after lineFrom_, or n_.
  Pos lineFrom_ = 0;
  Pos lineFeed_ = -1;
};

}  // namespace varnock::regex
