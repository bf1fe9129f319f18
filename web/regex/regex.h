// A regular-expression engine over UTF-16 code units with the VBScript 5.5 dialect:
// alternation; capturing, non-capturing and look-ahead groups; greedy and lazy quantifiers;
// classes; ^ $ \b \B; back-references; the usual escapes; ignore case, multi-line, global.
// Matching is a backtracking machine whose stack lives on the heap with an explicit bound and
// whose work is bounded too, so no subject or pattern can exhaust the call stack or run forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnock::regex {

struct Program;

struct Options {
  bool ignoreCase = false;
  bool multiline = false;  // ^ and $ also match at line breaks
  bool global = false;     // all matches instead of the first
  // Work allowed to one execute, in machine steps (a few nanoseconds each): stepLimit plus
  // kStepsPerUnit for every subject unit, but never more than maxSteps, so that whatever the
  // pattern and the page a search ends well within a second. A search that runs out fails as
  // a whole rather than returning partial matches.
  std::uint64_t stepLimit = kBaseSteps;
  std::uint64_t maxSteps = kMaxSteps;

  static constexpr std::uint64_t kBaseSteps = 2'000'000;
  static constexpr std::uint64_t kStepsPerUnit = 8;
  static constexpr std::uint64_t kMaxSteps = 24'000'000;
};

// The work allowed to one execute over a subject of n units.
std::uint64_t stepBudget(const Options& options, size_t n);

// Code-unit range [start, end); start is -1 for a group that took no part in the match.
struct Span {
  std::ptrdiff_t start = -1;
  std::ptrdiff_t end = -1;
  bool matched() const { return start >= 0; }
};

// Matches with their groups, kept in one flat array: span(m, 0) is the whole of match m (from
// 0), span(m, g) its group g.
class MatchList {
 public:
  MatchList() = default;
  // storage: an empty vector whose memory the list may use.
  MatchList(int groupCount, std::vector<Span> storage)
      : spans_(std::move(storage)), width_(static_cast<size_t>(groupCount) + 1) {}
  // A big list gives its memory to the next execute (see regex_spare.h).
  ~MatchList();
  MatchList(const MatchList&) = default;
  MatchList(MatchList&&) = default;
  MatchList& operator=(const MatchList&) = default;
  MatchList& operator=(MatchList&&) = default;

  size_t size() const { return spans_.size() / width_; }
  bool empty() const { return spans_.empty(); }
  int groupCount() const { return static_cast<int>(width_) - 1; }
  const Span& span(size_t m, int g) const { return spans_[m * width_ + static_cast<size_t>(g)]; }
  // The whole match, then every group.
  const Span* spans(size_t m) const { return spans_.data() + m * width_; }

  void append(const Span* spans) { spans_.insert(spans_.end(), spans, spans + width_); }
  void clear() { spans_.clear(); }
  std::vector<Span>& allSpans() { return spans_; }

 private:
  std::vector<Span> spans_;
  size_t width_ = 1;
};

struct ExecuteResult {
  // False when the work or memory bound stopped the search; matches then holds nothing.
  bool complete = false;
  MatchList matches;
  std::uint64_t steps = 0;  // work used, in the units of Options::stepLimit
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
  // False when the search was stopped by its bound, or when the result would be longer than
  // kMaxReplaceUnits (a replacement such as $' repeated for every match grows quadratically);
  // out is then empty.
  bool replace(std::u16string_view subject, std::u16string_view replacement,
               std::u16string& out) const;

  // Longest result of replace: beyond any page the program works on, well within what a
  // 32-bit process can hold.
  static constexpr size_t kMaxReplaceUnits = 32u << 20;

 private:
  std::shared_ptr<const Program> program_;
  Options options_;
};

}  // namespace varnock::regex
