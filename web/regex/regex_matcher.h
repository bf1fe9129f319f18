// RegexMatcher: one regular expression over one GBK text, with 1-based access to the matches
// and their groups. Patterns and subjects are converted to UTF-16 (code page 936) for the
// engine; match and group texts are cut from the subject's own bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/text.h"
#include "web/regex/regex.h"

namespace varnock {

class RegexMatcher {
 public:
  RegexMatcher() = default;
  // A big subject gives its memory to the next search (see regex_spare.h).
  ~RegexMatcher();
  RegexMatcher(const RegexMatcher&) = default;
  RegexMatcher(RegexMatcher&&) = default;
  RegexMatcher& operator=(const RegexMatcher&) = default;
  RegexMatcher& operator=(RegexMatcher&&) = default;

  // A new matcher that shares this one's pattern and matches and holds a copy of its subject.
  [[nodiscard]] RegexMatcher clone() const;

  // Compiles pattern and finds its matches in subject, replacing the previous pattern, matches
  // and subject. Case is ignored unless caseSensitive; with multiline ^ and $ also match at
  // line breaks; with global every match is found, else the first. With quoteMarker each
  // "#引号" in the pattern stands for a double quote. False when the pattern has a syntax error
  // (or the search exceeded the engine's work bound); true otherwise, even with no match.
  bool search(const Text& pattern, const Text& subject, bool caseSensitive = false,
              bool multiline = true, bool global = true, bool quoteMarker = false);

  // The pattern of the last search that compiled, "#引号" already replaced; empty when none.
  [[nodiscard]] Text patternText() const;

  // The subject of the last search with its matches replaced; $1..$99, $&, $`, $' and $$ in
  // replacement name a group, the match, the text before and after it, and a dollar. Empty
  // when there are no matches to work from, or when the result would be longer than
  // regex::Regex::kMaxReplaceUnits bytes.
  [[nodiscard]] Text replace(const Text& replacement) const;

  [[nodiscard]] int matchCount() const;
  // Match n (1-based); empty when there is none. position, when given, receives the 0-based
  // byte offset of the match in the subject, or -1.
  [[nodiscard]] Text matchText(int n, int* position = nullptr) const;
  // Group g (1-based) of match n (1-based); empty when either is out of range or the group
  // took no part in the match. position as for matchText (-1 for an unmatched group).
  [[nodiscard]] Text groupText(int n, int g, int* position = nullptr) const;
  // The number of groups of the first match; 0 when nothing matched.
  [[nodiscard]] int groupCount() const;

  // Bounds the work of later searches more tightly than the engine's default (fuzzing, tests):
  // steps in all, whatever the subject's length.
  void setStepLimit(std::uint64_t steps) {
    stepLimit_ = steps;
    maxSteps_ = steps;
  }

 private:
  struct PatternObject {
    regex::Regex regex;
    Text text;
  };
  // Matches with their spans turned into byte offsets of the subject.
  struct Collection {
    regex::MatchList matches;
  };

  const regex::Span* span(int n, int g) const;
  void keepSubject(const Text& subject);
  void releaseSubject();

  std::shared_ptr<const PatternObject> pattern_;
  std::shared_ptr<const Collection> collection_;
  Text subject_;
  std::uint64_t stepLimit_ = regex::Options{}.stepLimit;
  std::uint64_t maxSteps_ = regex::Options{}.maxSteps;
};

}  // namespace varnock
