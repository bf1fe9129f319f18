#include "web/regex/regex.h"

#include <algorithm>

#include "web/regex/regex_compiler.h"
#include "web/regex/regex_parser.h"
#include "web/regex/regex_replace.h"
#include "web/regex/regex_vm.h"

namespace varnock::regex {

bool Regex::compile(std::u16string_view pattern, Options options) {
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
  return std::min(scaled, std::max(options.stepLimit, options.maxSteps));
}

int Regex::groupCount() const { return program_ ? program_->groupCount : 0; }

ExecuteResult Regex::execute(std::u16string_view subject) const {
  ExecuteResult result;
  if (!program_) return result;
  Machine machine(*program_, subject, stepBudget(options_, subject.size()));
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(subject.size());
  std::ptrdiff_t from = 0;
  while (from <= n) {
    Match m;
    const Outcome outcome = machine.search(from, m);
    result.steps = machine.steps();
    if (outcome == Outcome::TooComplex) {
      result.matches.clear();
      return result;
    }
    if (outcome == Outcome::NotFound) break;
    const Span whole = m.spans[0];
    result.matches.push_back(std::move(m));
    if (!options_.global) break;
    from = whole.end == whole.start ? whole.end + 1 : whole.end;
  }
  result.complete = true;
  return result;
}

bool Regex::replace(std::u16string_view subject, std::u16string_view replacement,
                    std::u16string& out) const {
  out.clear();
  const ExecuteResult found = execute(subject);
  if (!found.complete) return false;
  return replaceMatches<char16_t>(subject, found.matches, replacement, kMaxReplaceUnits, out);
}

}  // namespace varnock::regex
