/*
 * Turns a pattern tree into a flat list of steps, then walks the tree again for facts that let a
 * search skip hopeless starts. The Compiler class appends steps in order and fills in forward
 * targets once the code they point to exists. The collect functions work on the tree alone, so
 * their results do not depend on the emitted steps. Program sizes and flags must be set before the
 * steps are emitted, and the tree gives up its classes only at the end, because the
 * first-character walk still reads them.
 */
#include "web/regex/regex_compiler.h"

#include "web/regex/regex_chain.h"

namespace varnock::regex {
namespace {

// Sets every unit that compares equal to c. An ASCII letter has just two forms, as nothing outside
// ASCII folds into it; for others all units are tried, so 0x3BC also brings in 0xB5 and 0x39C.
void addFoldVariants(char16_t c, bool ignoreCase, std::bitset<0x10000>& bits) {
  bits.set(c);
  if (!ignoreCase) return;
  const char16_t up = foldCase(c);
  if (c < 128 && up < 128) {
    bits.set(up);
    bits.set(lowerPartner(up));
    return;
  }
  for (unsigned x = 0; x < 0x10000; ++x)
    if (foldCase(static_cast<char16_t>(x)) == up) bits.set(x);
}

// Emits the steps of one tree into the program. Each node's code ends by falling through to
// whatever is emitted next, so nodes can be joined without knowing their neighbours.
class Compiler {
 public:
  Compiler(const Tree& tree, bool ignoreCase, Program& program)
      : tree_(tree), ignoreCase_(ignoreCase), p_(program) {}

  void run() {
    emitNode(tree_.root);
    emit(Op::Match);
    // Loop registers follow the capture slots, two for each counted loop. With one group and two
    // such loops, slotCount is 4, the loops own registers 4-5 and 6-7, and the count is 8.
    p_.registerCount = p_.slotCount + 2 * loops_;
    markNextLiterals();
  }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(p_.code.size()); }
  // Returns an index, not a reference, because a later push_back may move the whole code vector.
  std::uint32_t emit(Op op) {
    Inst inst;
    inst.op = op;
    p_.code.push_back(inst);
    return here() - 1;
  }

  // Fills in a character step for node n when n matches exactly one character.
  bool singleTest(int n, Inst& inst) const {
    const Node& node = tree_.nodes[n];
    switch (node.kind) {
      case NodeKind::Char:
        inst.test = Test::Char;
        setChar(node.ch, inst);
        return true;
      case NodeKind::Any:
        inst.test = Test::Any;
        return true;
      case NodeKind::Class:
        inst.test = Test::Class;
        inst.value = static_cast<std::uint32_t>(node.value);
        return true;
      case NodeKind::Group:
        // A group with value 0 captures nothing and can be looked through; a numbered one needs
        // its Save steps and so is no single test.
        return node.value == 0 && singleTest(node.kids[0], inst);
      default:
        return false;
    }
  }

  void setChar(char16_t c, Inst& inst) const {
    const char16_t up = foldCase(c);
    // Characters without another case form, such as digits, keep an exact comparison even when
    // case is ignored.
    inst.fold = ignoreCase_ && (up != c || lowerPartner(c) != c);
    inst.value = inst.fold ? up : c;
  }

  void emitTest(const Inst& test) {
    const Op op = test.test == Test::Char ? Op::Char : test.test == Test::Any ? Op::Any : Op::Class;
    const std::uint32_t at = emit(op);
    p_.code[at].value = test.value;
    p_.code[at].fold = test.fold;
  }

  void emitNode(int n) {
    const Node& node = tree_.nodes[n];
    switch (node.kind) {
      case NodeKind::Empty:
        return;
      case NodeKind::Char:
      case NodeKind::Any:
      case NodeKind::Class: {
        Inst test;
        singleTest(n, test);
        emitTest(test);
        return;
      }
      case NodeKind::Concat:
        emitConcat(node);
        return;
      // For a|b at the start of a program: 0 Split to 1 or 3, 1 Char a, 2 Jump to 4, 3 Char b.
      // Each further alternative adds another Split in front of its branch.
      case NodeKind::Alternate: {
        std::vector<std::uint32_t> jumps;
        for (size_t k = 0; k + 1 < node.kids.size(); ++k) {
          const std::uint32_t split = emit(Op::Split);
          p_.code[split].x = split + 1;
          emitNode(node.kids[k]);
          jumps.push_back(emit(Op::Jump));
          p_.code[split].y = here();
        }
        emitNode(node.kids.back());
        // The end of the alternation is known only after the last branch, so all jumps are filled
        // in here.
        for (std::uint32_t j : jumps) p_.code[j].x = here();
        return;
      }
      case NodeKind::Group:
        // Group g saves its start in slot 2g and its end in slot 2g+1; group 1 uses slots 2 and 3.
        if (node.value > 0)
          p_.code[emit(Op::Save)].value = static_cast<std::uint32_t>(2 * node.value);
        emitNode(node.kids[0]);
        if (node.value > 0)
          p_.code[emit(Op::Save)].value = static_cast<std::uint32_t>(2 * node.value + 1);
        return;
      case NodeKind::LookAhead: {
        const std::uint32_t start = emit(Op::LookStart);
        p_.code[start].flag = node.negative;
        emitNode(node.kids[0]);
        emit(Op::LookEnd);
        // Points past LookEnd, which has an index only once the body is emitted.
        p_.code[start].x = here();
        return;
      }
      case NodeKind::Repeat:
        emitRepeat(node);
        return;
      case NodeKind::LineStart:
        p_.code[emit(Op::LineStart)].flag = p_.multiline;
        return;
      case NodeKind::LineEnd:
        p_.code[emit(Op::LineEnd)].flag = p_.multiline;
        return;
      case NodeKind::WordBoundary:
        emit(Op::WordBoundary);
        return;
      case NodeKind::NotWordBoundary:
        emit(Op::NotWordBoundary);
        return;
      case NodeKind::BackReference: {
        const std::uint32_t at = emit(Op::BackReference);
        p_.code[at].value = static_cast<std::uint32_t>(node.value);
        p_.code[at].fold = ignoreCase_;
        return;
      }
    }
  }

  // Runs of plain characters become one String step.
  void emitConcat(const Node& node) {
    size_t k = 0;
    while (k < node.kids.size()) {
      // Only direct Char children join a run. In ab* the b sits under a Repeat, so the run is just
      // a and is emitted as a plain Char.
      size_t end = k;
      while (end < node.kids.size() && tree_.nodes[node.kids[end]].kind == NodeKind::Char) ++end;
      if (end - k >= 2) {
        const std::uint32_t at = emit(Op::String);
        // value is the offset of the run in the shared literals text and min is its length.
        p_.code[at].value = static_cast<std::uint32_t>(p_.literals.size());
        p_.code[at].min = static_cast<std::uint32_t>(end - k);
        p_.code[at].fold = ignoreCase_;
        for (size_t j = k; j < end; ++j) {
          const char16_t c = tree_.nodes[node.kids[j]].ch;
          // Stored folded when case is ignored; markNextLiterals depends on that form.
          p_.literals.push_back(ignoreCase_ ? foldCase(c) : c);
        }
        k = end;
      } else {
        emitNode(node.kids[k]);
        ++k;
      }
    }
  }

  // Picks the cheapest shape for a repeat: nothing, a CharLoop for a single-character body, the
  // bare body for exactly one pass, or a counted loop with registers.
  void emitRepeat(const Node& node) {
    if (node.max == 0) return;  // matches the empty text; the groups inside stay unset
    Inst test;
    if (singleTest(node.kids[0], test)) {
      const std::uint32_t at = emit(Op::CharLoop);
      Inst& loop = p_.code[at];
      loop.test = test.test;
      loop.value = test.value;
      loop.fold = test.fold;
      loop.min = node.min;
      loop.max = node.max;
      loop.flag = node.greedy;
      return;
    }
    if (node.min == 1 && node.max == 1) {
      emitNode(node.kids[0]);
      return;
    }
    // The number is taken before the body is emitted, so a nested loop gets registers of its own.
    const std::uint32_t reg = static_cast<std::uint32_t>(p_.slotCount + 2 * loops_++);
    p_.code[emit(Op::RepeatStart)].value = reg;
    const std::uint32_t loop = emit(Op::RepeatLoop);
    {
      // This reference must be gone before the body is emitted, since appending steps may move the
      // code.
      Inst& in = p_.code[loop];
      in.value = reg;
      in.min = node.min;
      in.max = node.max;
      in.flag = node.greedy;
      // The captures inside are cleared at the start of every iteration.
      in.a = static_cast<std::uint32_t>(2 * node.firstGroup);
      // Slots a up to but not including b are cleared: groups 2 to 3 give 4 and 8. A body without
      // groups gives an empty range.
      in.b = node.lastGroup >= node.firstGroup ? static_cast<std::uint32_t>(2 * node.lastGroup + 2)
                                               : in.a;
    }
    emitNode(node.kids[0]);
    const std::uint32_t end = emit(Op::RepeatEnd);
    p_.code[end].value = reg;
    p_.code[end].min = node.min;
    // The end step leads back to RepeatLoop, and the loop step gets the index after the end as its
    // way out. For (?:ab){2,} at the start of a program, RepeatLoop is 1, the String 2, RepeatEnd
    // 3 and the exit 4.
    p_.code[end].x = loop;
    p_.code[loop].x = here();
  }

  // A character loop followed (after any Save steps) by a fixed character can skip straight to
  // the places where that character stands.
  void markNextLiterals() {
    for (size_t i = 0; i < p_.code.size(); ++i) {
      Inst& loop = p_.code[i];
      if (loop.op != Op::CharLoop) continue;
      // Save steps consume nothing, so the character after them is still the next one in the
      // subject.
      size_t j = i + 1;
      while (j < p_.code.size() && p_.code[j].op == Op::Save) ++j;
      if (j >= p_.code.size()) continue;
      const Inst& next = p_.code[j];
      char16_t c = 0;
      bool fold = next.fold;
      if (next.op == Op::Char)
        c = static_cast<char16_t>(next.value);
      else if (next.op == Op::String)
        c = p_.literals[next.value];
      else
        continue;
      if (!fold || foldCase(c) == c) {
        if (fold && lowerPartner(c) != c && c >= 128) continue;  // more than two forms
        loop.hasNext = true;
        // a and b are the two forms to look for: K and k when case is ignored, the same unit twice
        // otherwise.
        loop.a = c;
        loop.b = fold ? lowerPartner(c) : c;
      }
    }
  }

  const Tree& tree_;
  bool ignoreCase_;
  Program& p_;
  int loops_ = 0;
};

// Appends the literal characters every match starts with; true when node n was all literal.
bool collectPrefix(const Tree& tree, int n, std::u16string& out) {
  // A false result stops the enclosing Concat, but what was gathered stays in out. The pattern
  // ab(?:c)d*e leaves abc.
  const Node& node = tree.nodes[n];
  switch (node.kind) {
    case NodeKind::Char:
      out.push_back(node.ch);
      return true;
    case NodeKind::Empty:
      return true;
    case NodeKind::Group:
      return collectPrefix(tree, node.kids[0], out);
    case NodeKind::Concat:
      for (int kid : node.kids)
        if (!collectPrefix(tree, kid, out)) return false;
      return true;
    default:
      return false;
  }
}

// True only if every way into the node begins with a LineStart. It ignores multiline, which the
// program records separately, and looks no further than the first item of a Concat.
bool anchoredAtStart(const Tree& tree, int n) {
  const Node& node = tree.nodes[n];
  switch (node.kind) {
    case NodeKind::LineStart:
      return true;
    case NodeKind::Group:
      return anchoredAtStart(tree, node.kids[0]);
    case NodeKind::Concat:
      return !node.kids.empty() && anchoredAtStart(tree, node.kids[0]);
    case NodeKind::Alternate:
      for (int kid : node.kids)
        if (!anchoredAtStart(tree, kid)) return false;
      return true;
    default:
      return false;
  }
}

// Adds the characters that can begin node n; true when n can also match the empty text (or
// anything at all, which clears the filter).
bool collectFirst(const Tree& tree, int n, bool ignoreCase, std::bitset<0x10000>& bits, bool& all) {
  const Node& node = tree.nodes[n];
  switch (node.kind) {
    case NodeKind::Char:
      addFoldVariants(node.ch, ignoreCase, bits);
      return false;
    case NodeKind::Any: {
      const bool lineFeed = bits.test(u'\n');  // another branch may begin with one
      bits.set();
      bits.set(u'\n', lineFeed);
      return false;
    }
    case NodeKind::Class: {
      tree.classes[node.value].addTo(bits);
      return false;
    }
    case NodeKind::Concat:
      // Goes on only while the items so far can be empty: a*b adds both a and b, then stops.
      for (int kid : node.kids)
        if (!collectFirst(tree, kid, ignoreCase, bits, all)) return false;
      return true;
    case NodeKind::Alternate: {
      bool nullable = false;
      // Uses |= so that every branch is visited; a short-circuit would lose the first characters
      // of later ones.
      for (int kid : node.kids) nullable |= collectFirst(tree, kid, ignoreCase, bits, all);
      return nullable;
    }
    case NodeKind::Group:
      return collectFirst(tree, node.kids[0], ignoreCase, bits, all);
    case NodeKind::Repeat: {
      const bool nullable = collectFirst(tree, node.kids[0], ignoreCase, bits, all);
      return nullable || node.min == 0;
    }
    // The text a group captured is unknown here and may be empty, so no filter is possible.
    case NodeKind::BackReference:
      all = true;
      return true;
    default:  // assertions and look-aheads consume nothing
      return true;
  }
}

// Adds the characters that every match of node n consumes.
void collectRequired(const Tree& tree, int n, std::u16string& out) {
  const Node& node = tree.nodes[n];
  switch (node.kind) {
    case NodeKind::Char:
      out.push_back(node.ch);
      return;
    case NodeKind::Group:
      collectRequired(tree, node.kids[0], out);
      return;
    case NodeKind::Concat:
      for (int kid : node.kids) collectRequired(tree, kid, out);
      return;
    case NodeKind::Repeat:
      // A body that runs at least once contributes its characters; with a minimum of 0 it may not
      // run.
      if (node.min >= 1) collectRequired(tree, node.kids[0], out);
      return;
    default:  // alternatives, optional parts and assertions promise nothing
      return;
  }
}

// The least common required character that has at most two case forms.
void chooseRequired(const Tree& tree, bool ignoreCase, Program& program) {
  std::u16string chars;
  collectRequired(tree, tree.root, chars);
  // Higher than any score commonness gives, so the first usable character is taken. Equal scores
  // keep the earlier one: in the< the letters score 60 and < wins with 30.
  int best = 1000;
  for (char16_t c : chars) {
    const char16_t up = ignoreCase ? foldCase(c) : c;
    const char16_t low = ignoreCase ? lowerPartner(up) : c;
    if (ignoreCase && up >= 128 && (up != c || low != c)) continue;  // maybe more forms
    const int score = commonness(c);
    if (score < best) {
      best = score;
      program.hasRequired = true;
      program.required[0] = up;
      program.required[1] = low;
    }
  }
}

}  // namespace

// Takes the tree by value so that its classes can be moved into the program.
void compileTree(Tree tree, bool ignoreCase, bool multiline, Program& program) {
  program = Program{};
  program.ignoreCase = ignoreCase;
  program.multiline = multiline;
  program.groupCount = tree.groupCount;
  // Two slots for the whole match and two for each group, so 2 groups give 6. The Compiler numbers
  // loop registers from here, so this must be set first.
  program.slotCount = 2 * (tree.groupCount + 1);
  Compiler(tree, ignoreCase, program).run();

  program.anchoredStart = anchoredAtStart(tree, tree.root);
  chooseRequired(tree, ignoreCase, program);
  std::u16string prefix;
  collectPrefix(tree, tree.root, prefix);
  if (!prefix.empty()) {
    program.prefix = makeLiteral(prefix, ignoreCase);
  } else {
    // The set of first characters is worked out only without a prefix.
    auto bits = std::make_shared<std::bitset<0x10000>>();
    bool all = false;
    const bool nullable = collectFirst(tree, tree.root, ignoreCase, *bits, all);
    // A match that may be empty can start at any place, so the filter stays off.
    if (!nullable && !all) {
      program.first.all = false;
      program.first.bits = std::move(bits);
    }
  }
  program.chained = chainFromTree(tree, ignoreCase, program.chain);
  // Class steps refer to classes by index, so the vector must move over in its order.
  program.classes = std::move(tree.classes);
}

}  // namespace varnock::regex
