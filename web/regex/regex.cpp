/*
 * Ties the parser, compiler and matchers together behind Regex. compile turns a pattern into a
 * shared program; execute picks a matcher for it and collects matches under one step budget;
 * replace runs execute and rewrites the subject from its list. Large match lists hand on their
 * memory when destroyed.
 */
#include "web/regex/regex.h"

#include <algorithm>

#include "web/regex/regex_chain.h"
#include "web/regex/regex_compiler.h"
#include "web/regex/regex_parser.h"
#include "web/regex/regex_replace.h"
#include "web/regex/regex_spare.h"
#include "web/regex/regex_vm.h"

namespace varnock::regex {

bool Regex::compile(std::u16string_view pattern, Options options) {
  // Dropped first, so a syntax error leaves no program from an earlier pattern behind.
  program_.reset();
  options_ = options;
  Tree tree;
  if (!parsePattern(pattern, options.ignoreCase, tree)) return false;
  auto program = std::make_shared<Program>();
  compileTree(std::move(tree), options.ignoreCase, options.multiline, *program);
  program_ = std::move(program);
  return true;
}

std::uint64_t stepBudget(const Options& options, size_t n) {
  const std::uint64_t scaled = options.stepLimit + Options::kStepsPerUnit * n;
  // With the defaults, 1,000 units give 2,008,000 steps and 3,000,000 units stop at 24,000,000; a
  // stepLimit above maxSteps is still granted whole.
  return std::min(scaled, std::max(options.stepLimit, options.maxSteps));
}

int Regex::groupCount() const { return program_ ? program_->groupCount : 0; }

namespace {

// Match lists of this many bytes or more keep their memory for the next execute; up to the
// second limit.
constexpr size_t kSpareFrom = 64u << 10;
constexpr size_t kSpareUpTo = 16u << 20;

// Every match from the start of the subject, or only the first.
template <class Search>
ExecuteResult executeWith(Search& search, int groupCount, bool global, std::ptrdiff_t n) {
  ExecuteResult result;
  result.matches = MatchList(groupCount, Spare<std::vector<Span>>::take());
  std::vector<Span> found(static_cast<size_t>(groupCount) + 1);
  std::ptrdiff_t from = 0;
  // from may equal n, so an empty match at the very end is found too: in "ab" the last one is at
  // 2.
  while (from <= n) {
    const Outcome outcome = search.search(from, found.data());
    result.steps = search.steps();
    if (outcome == Outcome::TooComplex) {
      result.matches.clear();
      return result;
    }
    if (outcome == Outcome::NotFound) break;
    const Span whole = found[0];
    result.matches.append(found.data());
    if (!global) break;
    // An empty match at 3 resumes at 4, since searching from 3 again would find it forever; a
    // match [2, 5) resumes at 5.
    from = whole.end == whole.start ? whole.end + 1 : whole.end;
  }
  result.complete = true;
  return result;
}

}  // namespace

MatchList::~MatchList() {
  if (spans_.capacity() * sizeof(Span) >= kSpareFrom)
    Spare<std::vector<Span>>::give(std::move(spans_), kSpareUpTo / sizeof(Span));
}

ExecuteResult Regex::execute(std::u16string_view subject) const {
  if (!program_) return ExecuteResult{};
  const std::uint64_t budget = stepBudget(options_, subject.size());
  const auto n = static_cast<std::ptrdiff_t>(subject.size());
  if (program_->chained) {
    ChainSearch search(*program_, subject, budget);
    return executeWith(search, program_->groupCount, options_.global, n);
  }
  Machine machine(*program_, subject, budget);
  return executeWith(machine, program_->groupCount, options_.global, n);
}

bool Regex::replace(std::u16string_view subject, std::u16string_view replacement,
                    std::u16string& out) const {
  // Cleared before the search, so subject and replacement must not point into out.
  out.clear();
  const ExecuteResult found = execute(subject);
  if (!found.complete) return false;
  return replaceMatches<char16_t>(subject, found.matches, replacement, kMaxReplaceUnits, out);
}

}  // namespace varnock::regex
