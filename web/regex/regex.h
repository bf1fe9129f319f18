// A regular-expression engine over UTF-16 code units with the VBScript 5.5 dialect:
// alternation; capturing, non-capturing and look-ahead groups; greedy and lazy quantifiers;
// classes; ^ $ \b \B; back-references; the usual escapes; ignore case, multi-line, global.
// Matching is a backtracking machine whose stack lives on the heap with an explicit bound and
// whose work is bounded too, so no subject or pattern can exhaust the call stack or run forever.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::regex {

struct Program;

struct Options {
  bool ignoreCase = false;
  bool multiline = false;  // ^ and $ also match at line breaks
  bool global = false;     // all matches instead of the first
  // Work allowed to one execute, in machine steps (a few nanoseconds each), on top of an
  // allowance per subject unit. The default lets a catastrophic pattern give up after some
  // seconds; a search that runs out fails as a whole rather than returning partial matches.
  std::uint64_t stepLimit = 1'000'000'000;
};

// Code-unit range [start, end); start is -1 for a group that took no part in the match.
struct Span {
  std::ptrdiff_t start = -1;
  std::ptrdiff_t end = -1;
  bool matched() const { return start >= 0; }
};

// spans[0] is the whole match, spans[g] group g.
struct Match {
  std::vector<Span> spans;
};

struct ExecuteResult {
  // False when the work or memory bound stopped the search; matches then holds nothing.
  bool complete = false;
  std::vector<Match> matches;
};

class Regex {
 public:
  // False, leaving the object empty, when the pattern has a syntax error.
  bool compile(std::u16string_view pattern, Options options);
  bool valid() const { return program_ != nullptr; }
  int groupCount() const;
  Options options() const { return options_; }

  // The first match, or with global every match left to right without overlap; after an
  // empty match the next search starts one unit further on.
  ExecuteResult execute(std::u16string_view subject) const;

  // The subject with the matches of execute replaced: $1..$99, $&, $`, $' and $$ in the
  // replacement stand for a group, the match, the text before and after it, and a dollar.
  // False when the search was stopped by its bound.
  bool replace(std::u16string_view subject, std::u16string_view replacement,
               std::u16string& out) const;

 private:
  std::shared_ptr<const Program> program_;
  Options options_;
};

}  // namespace varnock::regex
