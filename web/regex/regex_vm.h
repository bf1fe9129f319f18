// The backtracking machine. Its choice points and undo records live in one heap vector whose
// size is bounded, and every step counts against a budget: a search that needs more stops
// with TooComplex instead of exhausting memory or time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "web/regex/regex.h"
#include "web/regex/regex_program.h"

namespace varnock::regex {

enum class Outcome { Found, NotFound, TooComplex };

class Machine {
 public:
  // stepBudget: the work allowed to all searches of this machine together.
  Machine(const Program& program, std::u16string_view subject, std::uint64_t stepBudget);

  // The first match that starts at or after from; out receives the whole match and every
  // group.
  Outcome search(std::ptrdiff_t from, Span* out);
  std::uint64_t steps() const { return steps_; }

 private:
  using Pos = std::ptrdiff_t;
  enum class Kind : std::uint32_t {
    Undo,
    UndoLoop,
    Choice,
    LazyEnter,
    GreedyChars,
    LazyChars,
    Look
  };
  struct Frame {
    Kind kind;
    std::uint32_t pc;  // Undo, UndoLoop: the register
    Pos pos;           // Undo, UndoLoop: the value to put back
    Pos aux;           // UndoLoop: the value of the next register
  };

  Outcome run(Pos start, Span* out);
  bool test(const Inst& in, char16_t c) const;
  // Both run once or more per step: kept in the header so that they inline.
  bool push(Kind kind, std::uint32_t pc, Pos pos, Pos aux = 0) {
    if (stack_.size() >= frameLimit_) return false;
    stack_.push_back(Frame{kind, pc, pos, aux});
    return true;
  }
  bool setRegister(std::uint32_t reg, Pos value) {
    if (!push(Kind::Undo, reg, regs_[reg])) return false;
    regs_[reg] = value;
    return true;
  }
  bool enterIteration(const Inst& loop, Pos pos);
  Pos nextStart(Pos from) const;

  const Program& program_;
  const char16_t* s_;
  Pos n_;
  std::vector<Pos> regs_;
  std::vector<Frame> stack_;
  std::uint64_t steps_ = 0;
  std::uint64_t stepBudget_;
  size_t frameLimit_;
  Pos lastRequired_;  // where the program's required character last stands, -1 when nowhere
};

}  // namespace varnock::regex
