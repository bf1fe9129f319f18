#include "web/regex/regex_chain.h"

namespace varnock::regex {
namespace {

// Units scanned or compared per machine step, as the machine counts its own scans.
constexpr std::uint64_t kUnitsPerStep = 8;

// The lazy run of any character that node n is, if it is one.
bool lazyRun(const Tree& tree, const Node& node, ChainGap& gap) {
  const Node* repeat = &node;
  gap.group = 0;
  if (node.kind == NodeKind::Group) {
    gap.group = static_cast<std::uint32_t>(node.value);
    repeat = &tree.nodes[node.kids[0]];
  }
  if (repeat->kind != NodeKind::Repeat || repeat->greedy || repeat->max != kUnbounded) return false;
  gap.min = repeat->min;
  return tree.nodes[repeat->kids[0]].kind == NodeKind::Any;
}

}  // namespace

bool chainFromTree(const Tree& tree, bool ignoreCase, Chain& chain) {
  chain = Chain{};
  const Node& root = tree.nodes[tree.root];
  const std::vector<int> single{tree.root};
  const std::vector<int>& items = root.kind == NodeKind::Concat ? root.kids : single;
  std::u16string literal;
  for (int item : items) {
    const Node& node = tree.nodes[item];
    if (node.kind == NodeKind::Char) {
      if (node.ch == u'\n') return false;
      literal.push_back(node.ch);
      continue;
    }
    ChainGap gap;
    if (literal.empty() || !lazyRun(tree, node, gap)) return false;
    chain.literals.push_back(makeLiteral(literal, ignoreCase));
    chain.gaps.push_back(gap);
    literal.clear();
  }
  if (literal.empty()) return false;
  chain.literals.push_back(makeLiteral(literal, ignoreCase));
  return true;
}

ChainSearch::ChainSearch(const Program& program, std::u16string_view subject,
                         std::uint64_t stepBudget)
    : program_(program),
      s_(subject.data()),
      n_(static_cast<Pos>(subject.size())),
      stepBudget_(stepBudget),
      runs_(program.chain.gaps.size()) {}

ChainSearch::Pos ChainSearch::lineEnd(Pos from, std::uint64_t& scanned) {
  if (from < lineFrom_ || from > lineFeed_) {
    lineFrom_ = from;
    lineFeed_ = findUnit(s_, from, n_, u'\n');
    scanned += static_cast<std::uint64_t>(lineFeed_ - from);
  }
  return lineFeed_;
}

Outcome ChainSearch::search(Pos from, Span* out) {
  const Chain& chain = program_.chain;
  const size_t gaps = chain.gaps.size();
  std::uint64_t scanned = 0;
  Pos at = from;
  for (;;) {
    const Pos start = findLiteral(s_, at, n_, chain.literals[0], scanned);
    if (start < 0) {
      steps_ += scanned / kUnitsPerStep;
      break;
    }
    Pos pos = start + static_cast<Pos>(chain.literals[0].text.size());
    // Runs never cross a line feed, and no literal holds one.
    const Pos line = lineEnd(pos, scanned);
    size_t k = 0;
    for (; k < gaps; ++k) {
      const Pos runStart = pos;
      const Pos least = pos + static_cast<Pos>(chain.gaps[k].min);  // the fewest characters
      if (least > line) break;
      const Literal& next = chain.literals[k + 1];
      const Pos found = findLiteral(s_, least, line, next, scanned);
      if (found < 0) break;
      runs_[k] = Span{runStart, found};
      pos = found + static_cast<Pos>(next.text.size());
    }
    steps_ += scanned / kUnitsPerStep + 1;
    scanned %= kUnitsPerStep;
    if (steps_ > stepBudget_) return Outcome::TooComplex;
    if (k == gaps) {
      out[0] = Span{start, pos};
      for (size_t g = 0; g < gaps; ++g)
        if (chain.gaps[g].group != 0) out[chain.gaps[g].group] = runs_[g];
      return Outcome::Found;
    }
    // No start before the line feed where a literal went missing can match; with no line feed
    // left, none at all.
    if (line >= n_) break;
    at = line + 1;
  }
  return Outcome::NotFound;
}

}  // namespace varnock::regex
