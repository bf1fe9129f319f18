/*
 * Runs a compiled pattern against one subject by backtracking over an explicit stack, with no
 * recursion. search moves from one plausible start to the next, as nextStart picks them, and run
 * interprets the program at each. Within an attempt, a register is changed only after a frame with
 * its old value is pushed; failing pops frames newest first, which puts registers back until a
 * frame offers another way on. Registers and stack start afresh with each attempt, but steps_ adds
 * up over all starts and all calls of search.
 */
#include "web/regex/regex_vm.h"

#include <algorithm>

#include "web/regex/regex_literal.h"
#include "web/regex/regex_scan.h"

namespace varnock::regex {
namespace {

// Choice points and undo records: a fixed allowance plus a few per subject unit, so memory
// stays linear in the subject, and never more than a 32-bit process can spare.
constexpr size_t kBaseFrames = 1u << 20;
// A subject of 1,000 units may use 1,048,576 + 8,000 frames; from 1,966,080 units on, kMaxFrames
// is the limit.
constexpr size_t kFramesPerUnit = 8;
constexpr size_t kMaxFrames = 16u << 20;

// Scans inside a step cost about as much as a step for every few units they pass: a unit
// tested one at a time against a class or a literal, or several looked at together.
constexpr std::uint64_t kUnitsPerStepTested = 3;
constexpr std::uint64_t kUnitsPerStepScanned = 8;

// For a character loop, a and b are the two units that may stand next. enterIteration reads the
// same two fields as a range of registers, so call this only for a CharLoop instruction with
// hasNext.
inline bool isNext(const Inst& loop, char16_t c) { return c == loop.a || c == loop.b; }

}  // namespace

// Keeps a reference to program and a pointer into subject, so both must outlive the machine.
// Registers hold -1 while unset.
Machine::Machine(const Program& program, std::u16string_view subject, std::uint64_t stepBudget)
    : program_(program),
      s_(subject.data()),
      n_(static_cast<Pos>(subject.size())),
      regs_(program.registerCount, -1),
      stepBudget_(stepBudget),
      frameLimit_(std::min(kMaxFrames, kBaseFrames + kFramesPerUnit * subject.size())),
      lastRequired_(-1) {
  if (program.hasRequired) {
    // One backward scan: a pattern that cannot match gives up before any backtracking.
    for (Pos i = n_ - 1; i >= 0; --i) {
      if (s_[i] == program.required[0] || s_[i] == program.required[1]) {
        lastRequired_ = i;
        break;
      }
    }
    // The scan is charged to the budget: with 3,000 units and the last hit at 2,400, 600 / 3 = 200
    // steps; with no hit, the full 1,000.
    steps_ +=
        static_cast<std::uint64_t>(n_ - std::max<Pos>(lastRequired_, 0)) / kUnitsPerStepTested;
  } else {
    // With no required character, n_ keeps the comparisons in search from rejecting any start up
    // to the end of the subject.
    lastRequired_ = n_;
  }
}

// Only the subject's unit is folded here, so a folding instruction must carry its value already
// folded. The same holds for the literals of Op::String.
bool Machine::test(const Inst& in, char16_t c) const {
  switch (in.test) {
    case Test::Char:
      return (in.fold ? foldCase(c) : c) == in.value;
    case Test::Any:
      return c != u'\n';
    case Test::Class:
      return program_.classes[in.value].contains(c);
  }
  return false;
}

// Begins one more pass of a loop: register value counts the passes, the next one holds where this
// pass started. False means the stack is full, and the caller must give up the search.
bool Machine::enterIteration(const Inst& loop, Pos pos) {
  // One record restores both the count and the start of the iteration.
  if (!push(Kind::UndoLoop, loop.value, regs_[loop.value], regs_[loop.value + 1])) return false;
  ++regs_[loop.value];
  regs_[loop.value + 1] = pos;
  // Captures inside the loop are forgotten at each pass: (?:(a)|b)* on "ab" ends with group 1
  // unset. Registers already at -1 need no undo record, which saves frames.
  for (std::uint32_t r = loop.a; r < loop.b; ++r)
    if (regs_[r] != -1 && !setRegister(r, -1)) return false;
  return true;
}

// The next place at or after from where a match can begin, or n_ + 1 when there is none.
Machine::Pos Machine::nextStart(Pos from) const {
  const Program& p = program_;
  if (p.anchoredStart) {
    if (from == 0) return 0;
    // From here on from is at least 1, so s_[i - 1] below is readable. The loop includes n_, since
    // a line may start right after a final line break.
    if (!p.multiline) return n_ + 1;
    for (Pos i = from; i <= n_; ++i)
      if (isLineBreak(s_[i - 1])) return i;
    return n_ + 1;
  }
  if (!p.prefix.text.empty()) {
    std::uint64_t scanned = 0;
    const Pos at = findLiteral(s_, from, n_, p.prefix, scanned);
    // n_ itself is a valid start for an empty match, so "none" has to be n_ + 1.
    return at < 0 ? n_ + 1 : at;
  }
  // The scan stops short of n_, so a first set that is not "all" must belong to a program that
  // cannot match empty text.
  if (!p.first.all) {
    const auto& bits = *p.first.bits;
    for (Pos i = from; i < n_; ++i)
      if (bits.test(s_[i])) return i;
    return n_ + 1;
  }
  return from;
}

Outcome Machine::search(Pos from, Span* out) {
  for (Pos start = from; start <= n_; ++start) {
    if (start > lastRequired_) return Outcome::NotFound;
    start = nextStart(start);
    // Tested again because nextStart may jump past the last required character: with it at 5, a
    // start moved from 3 to 7 is hopeless and run is spared.
    if (start > n_ || start > lastRequired_) return Outcome::NotFound;
    const Outcome result = run(start, out);
    if (result != Outcome::NotFound) return result;
  }
  return Outcome::NotFound;
}

Outcome Machine::run(Pos start, Span* out) {
  const std::vector<Inst>& code = program_.code;
  const char16_t* const s = s_;
  const Pos n = n_;
  // Captures and counts left by a failed start must not leak into this one. Clearing the stack
  // keeps its memory for the next attempt.
  std::fill(regs_.begin(), regs_.end(), -1);
  stack_.clear();
  Pos pos = start;
  std::uint32_t pc = 0;

  for (;;) {
    // Scans add their cost after they have run, so an overrun is noticed here, at the next
    // instruction.
    if (++steps_ > stepBudget_) return Outcome::TooComplex;
    const Inst& in = code[pc];
    switch (in.op) {
      case Op::Char:
        if (pos < n && (in.fold ? foldCase(s[pos]) : s[pos]) == in.value) {
          ++pos;
          ++pc;
          continue;
        }
        goto fail;
      case Op::Any:
        if (pos < n && s[pos] != u'\n') {
          ++pos;
          ++pc;
          continue;
        }
        goto fail;
      case Op::Class:
        if (pos < n && program_.classes[in.value].contains(s[pos])) {
          ++pos;
          ++pc;
          continue;
        }
        goto fail;
      case Op::String: {
        const Pos len = in.min;
        if (n - pos < len) goto fail;
        const char16_t* lit = program_.literals.data() + in.value;
        if (in.fold) {
          for (Pos k = 0; k < len; ++k)
            if (foldCase(s[pos + k]) != lit[k]) goto fail;
        } else {
          for (Pos k = 0; k < len; ++k)
            if (s[pos + k] != lit[k]) goto fail;
        }
        pos += len;
        ++pc;
        continue;
      }
      case Op::Split:
        // x is tried first; y waits on the stack with the current position, so the order of the
        // two decides which alternative wins.
        if (!push(Kind::Choice, in.y, pos)) return Outcome::TooComplex;
        pc = in.x;
        continue;
      case Op::Jump:
        pc = in.x;
        continue;
      case Op::Save:
        if (!setRegister(in.value, pos)) return Outcome::TooComplex;
        ++pc;
        continue;
      case Op::LineStart:
        if (pos == 0 || (in.flag && isLineBreak(s[pos - 1]))) {
          ++pc;
          continue;
        }
        goto fail;
      case Op::LineEnd:
        if (pos == n || (in.flag && isLineBreak(s[pos]))) {
          ++pc;
          continue;
        }
        goto fail;
      case Op::WordBoundary:
      case Op::NotWordBoundary: {
        const bool before = pos > 0 && isWordChar(s[pos - 1]);
        const bool after = pos < n && isWordChar(s[pos]);
        // Outside the subject counts as no word character. In "ab c" at position 2, before is true
        // and after is false, so a boundary stands there.
        if ((before != after) == (in.op == Op::WordBoundary)) {
          ++pc;
          continue;
        }
        goto fail;
      }
      case Op::BackReference: {
        const Pos from = regs_[2 * in.value], to = regs_[2 * in.value + 1];
        if (from >= 0 && to >= 0) {
          const Pos len = to - from;
          if (n - pos < len) goto fail;
          if (in.fold) {
            for (Pos k = 0; k < len; ++k)
              if (foldCase(s[pos + k]) != foldCase(s[from + k])) goto fail;
          } else {
            for (Pos k = 0; k < len; ++k)
              if (s[pos + k] != s[from + k]) goto fail;
          }
          pos += len;
        }
        ++pc;  // a group that has not matched matches the empty text
        continue;
      }
      case Op::LookStart:
        // This frame is both the barrier LookEnd searches for and the record of what to do when
        // the body runs out of choices.
        if (!push(Kind::Look, pc, pos)) return Outcome::TooComplex;
        ++pc;
        continue;
      case Op::LookEnd: {
        // Inner look-aheads that have ended have already removed their own Look frames, so the
        // nearest one belongs to this look-ahead.
        size_t barrier = stack_.size();
        while (stack_[barrier - 1].kind != Kind::Look) --barrier;
        --barrier;
        // A copy, because the compaction below overwrites this slot.
        const Frame look = stack_[barrier];
        const Inst& lookStart = code[look.pc];
        if (!lookStart.flag) {
          // A look-ahead that matched is never re-entered: drop its choice points but keep
          // the undo records of the groups it set.
          size_t w = barrier;
          // Look, Undo, Choice, Undo becomes Undo, Undo. Without these records, a later failure
          // would leave groups set by the look-ahead in place.
          for (size_t r = barrier + 1; r < stack_.size(); ++r)
            if (stack_[r].kind == Kind::Undo || stack_[r].kind == Kind::UndoLoop)
              stack_[w++] = stack_[r];
          stack_.resize(w);
          pos = look.pos;
          pc = lookStart.x;
          continue;
        }
        // A negative look-ahead whose body matched fails as a whole.
        while (stack_.size() > barrier + 1) {
          const Frame f = stack_.back();
          stack_.pop_back();
          if (f.kind == Kind::Undo) {
            regs_[f.pc] = f.pos;
          } else if (f.kind == Kind::UndoLoop) {
            regs_[f.pc] = f.pos;
            regs_[f.pc + 1] = f.aux;
          }
        }
        // The Look frame must go before failing: the fail loop would take it for a body that
        // failed and let the negative look-ahead succeed.
        stack_.pop_back();
        goto fail;
      }
      case Op::RepeatStart:
        // A loop nested in another starts anew on each outer pass, so the count and start it had
        // before are saved for backtracking.
        if (!push(Kind::UndoLoop, in.value, regs_[in.value], regs_[in.value + 1]))
          return Outcome::TooComplex;
        regs_[in.value] = 0;
        regs_[in.value + 1] = -1;
        ++pc;
        continue;
      case Op::RepeatLoop: {
        const Pos count = regs_[in.value];
        // For {2,4}, counts 0 and 1 enter the body with no choice point, 2 and 3 may also leave,
        // and 4 must leave.
        if (count < static_cast<Pos>(in.min)) {
          if (!enterIteration(in, pos)) return Outcome::TooComplex;
          ++pc;
          continue;
        }
        if (in.max != kUnbounded && count >= static_cast<Pos>(in.max)) {
          pc = in.x;
          continue;
        }
        if (in.flag) {
          // The exit is pushed before the iteration's undo records, so these are unwound first and
          // the exit sees the registers as they were before this pass.
          if (!push(Kind::Choice, in.x, pos) || !enterIteration(in, pos))
            return Outcome::TooComplex;
          ++pc;
        } else {
          // Leaves first. The frame keeps this instruction's own index, since resuming it calls
          // enterIteration, which needs the loop's operands.
          if (!push(Kind::LazyEnter, pc, pos)) return Outcome::TooComplex;
          pc = in.x;
        }
        continue;
      }
      // The count was raised on entry, so above min means this pass was optional. Failing it falls
      // back to an earlier choice, such as the exit, instead of looping forever on empty text;
      // required passes may be empty.
      case Op::RepeatEnd:
        // An optional iteration that matched nothing ends the loop's progress here.
        if (regs_[in.value] > static_cast<Pos>(in.min) && pos == regs_[in.value + 1]) goto fail;
        pc = in.x;
        continue;
      case Op::CharLoop: {
        const Pos room = n - pos;
        const Pos most = in.max == kUnbounded ? room : std::min<Pos>(room, in.max);
        if (in.flag) {
          Pos end = pos;
          const Pos limit = pos + most;
          if (in.test == Test::Any) {
            end = findUnit(s, pos, limit, u'\n');
            steps_ += static_cast<std::uint64_t>(end - pos) / kUnitsPerStepScanned;
          } else {
            while (end < limit && test(in, s[end])) ++end;
            steps_ += static_cast<std::uint64_t>(end - pos) / kUnitsPerStepTested;
          }
          const Pos low = pos + static_cast<Pos>(in.min);
          if (end < low) goto fail;
          pos = end;
          if (end > low) {
            // One frame stands for all shorter runs: with min 2, a run from 10 to 30 stores 30 and
            // 12, and backtracking can end it anywhere from 29 down to 12.
            if (!push(Kind::GreedyChars, pc, end, low)) return Outcome::TooComplex;
            // The failure lands on the frame just pushed, which walks back to a place where the
            // next literal stands.
            if (in.hasNext && !(pos < n && isNext(in, s[pos]))) goto fail;
          }
          ++pc;
          continue;
        }
        // This check also keeps the loop below within the subject.
        if (most < static_cast<Pos>(in.min)) goto fail;
        for (std::uint32_t k = 0; k < in.min; ++k, ++pos)
          if (!test(in, s[pos])) goto fail;
        // The furthest end allowed: from 10 with {2,5} and enough room, pos is now 12 and limit
        // 15.
        const Pos limit = pos + (most - static_cast<Pos>(in.min));
        if (pos < limit) {
          if (!push(Kind::LazyChars, pc, pos, limit)) return Outcome::TooComplex;
          if (in.hasNext && !(pos < n && isNext(in, s[pos]))) goto fail;
        }
        ++pc;
        continue;
      }
      case Op::Match:
        // out needs room for groupCount + 1 spans; a group with either end unset gets a default
        // Span.
        out[0] = Span{start, pos};
        for (int g = 1; g <= program_.groupCount; ++g) {
          const Pos a = regs_[2 * g], b = regs_[2 * g + 1];
          out[g] = (a >= 0 && b >= 0) ? Span{a, b} : Span{};
        }
        return Outcome::Found;
    }

  fail:
    // Inside the switch, continue drops to the next older frame, while break leaves this loop and
    // resumes the program at pc and pos. f refers into the stack, so its fields are read before
    // pop_back.
    for (;;) {
      if (stack_.empty()) return Outcome::NotFound;
      Frame& f = stack_.back();
      switch (f.kind) {
        case Kind::Undo:
          regs_[f.pc] = f.pos;
          stack_.pop_back();
          continue;
        case Kind::UndoLoop:
          regs_[f.pc] = f.pos;
          regs_[f.pc + 1] = f.aux;
          stack_.pop_back();
          continue;
        case Kind::Choice:
          pc = f.pc;
          pos = f.pos;
          stack_.pop_back();
          break;
        case Kind::LazyEnter: {
          pc = f.pc;
          pos = f.pos;
          stack_.pop_back();
          if (!enterIteration(code[pc], pos)) return Outcome::TooComplex;
          ++pc;
          break;
        }
        case Kind::Look: {
          const Inst& lookStart = code[f.pc];
          const Pos at = f.pos;
          stack_.pop_back();
          if (!lookStart.flag) continue;  // the body of a positive look-ahead failed
          pos = at;                       // the body of a negative one failed: it holds
          pc = lookStart.x;
          break;
        }
        case Kind::GreedyChars: {
          // Give back one character at a time, straight to where the next literal stands.
          const Inst& loop = code[f.pc];
          Pos cur = f.pos;
          const Pos low = f.aux;
          bool found = false;
          while (cur > low) {
            --cur;
            if (!loop.hasNext || (cur < n && isNext(loop, s[cur]))) {
              found = true;
              break;
            }
          }
          steps_ += static_cast<std::uint64_t>(f.pos - cur) / kUnitsPerStepTested;
          if (!found) {
            stack_.pop_back();
            continue;
          }
          const std::uint32_t next = f.pc + 1;
          // At low no shorter run remains and the frame goes. Otherwise it stays with the new end:
          // resumed at 25, it next looks from 24 down.
          if (cur == low)
            stack_.pop_back();
          else
            f.pos = cur;
          pos = cur;
          pc = next;
          break;
        }
        case Kind::LazyChars: {
          // Take one more character, or with a known next literal skip to where it stands.
          const Inst& loop = code[f.pc];
          Pos cur = f.pos;
          const Pos limit = f.aux;
          Pos resumeAt = -1;
          if (!loop.hasNext) {
            if (cur < limit && test(loop, s[cur])) resumeAt = cur + 1;
          } else if (loop.test == Test::Any) {
            if (cur < limit && s[cur] != u'\n') {
              // The run may end at limit itself, so the literal may stand there, hence the bound
              // limit + 1. A line feed stops the scan because the run cannot cross it.
              const Pos hit =
                  findUnit(s, cur + 1, std::min(limit + 1, n), static_cast<char16_t>(loop.a),
                           static_cast<char16_t>(loop.b), u'\n');
              // The scan may also have stopped at a line feed or at the bound; only the next
              // literal is a place to resume.
              if (hit < std::min(limit + 1, n) && isNext(loop, s[hit])) resumeAt = hit;
              steps_ += static_cast<std::uint64_t>(hit - cur) / kUnitsPerStepScanned;
            }
          } else {
            Pos i = cur;
            for (; i < limit && test(loop, s[i]); ++i) {
              // Unit i is taken into the run before i + 1 is looked at, so each resumption
              // lengthens the run by at least one.
              if (i + 1 < n && isNext(loop, s[i + 1])) {
                resumeAt = i + 1;
                break;
              }
            }
            steps_ += static_cast<std::uint64_t>(i - cur) / kUnitsPerStepTested;
          }
          if (resumeAt < 0) {
            stack_.pop_back();
            continue;
          }
          const std::uint32_t next = f.pc + 1;
          // At limit the run cannot grow, so nothing is left to retry.
          if (resumeAt >= limit)
            stack_.pop_back();
          else
            f.pos = resumeAt;
          pos = resumeAt;
          pc = next;
          break;
        }
      }
      break;
    }
  }
}

}  // namespace varnock::regex
