/*
 * Runs one pattern over one GBK text and answers questions about the matches. A search keeps a
 * copy of the subject, compiles the pattern in UTF-16, runs it over the converted subject and
 * turns the resulting spans back into byte offsets. The accessors then cut bytes straight out of
 * the kept subject, so the stored spans and the subject must always come from the same search.
 * Pattern and matches sit behind shared pointers to const and are replaced, not edited, which lets
 * copies share them.
 */
#include "web/regex/regex_matcher.h"

#include "text/codepage.h"
#include "web/regex/gbk_units.h"
#include "web/regex/regex_replace.h"
#include "web/regex/regex_spare.h"

namespace varnock {
namespace {

// Copies the text between markers and puts one quote for each, so a=#引号x#引号 becomes a="x". The
// scan resumes after the marker, and a pattern without markers comes back unchanged.
Text replaceQuoteMarkers(const Text& pattern) {
  static const Text marker = "#引号";
  Text out;
  size_t from = 0;
  for (;;) {
    const size_t at = pattern.find(marker, from);
    if (at == Text::npos) break;
    out.append(pattern, from, at - from);
    out.push_back('"');
    from = at + marker.size();
  }
  out.append(pattern, from, Text::npos);
  return out;
}

// Subjects of this many bytes or more keep their memory for the next search; up to the second
// limit.
constexpr size_t kSpareFrom = 64u << 10;
constexpr size_t kSpareUpTo = 16u << 20;

}  // namespace

RegexMatcher::~RegexMatcher() { releaseSubject(); }

void RegexMatcher::releaseSubject() {
  // Capacity decides here, not size, since the memory is what gets passed on. A smaller buffer
  // stays with this object, and clear() also brings a moved-from string back to a known empty
  // state.
  if (subject_.capacity() >= kSpareFrom) regex::Spare<Text>::give(std::move(subject_), kSpareUpTo);
  subject_.clear();
}

void RegexMatcher::keepSubject(const Text& subject) {
  // Releasing comes first so that the old buffer can be on offer when take() asks for one.
  releaseSubject();
  if (subject.size() >= kSpareFrom) subject_ = regex::Spare<Text>::take();
  subject_.assign(subject);
}

// Copies the two pointers and the subject. A later search on either matcher installs new objects
// and leaves the other's results alone.
RegexMatcher RegexMatcher::clone() const { return *this; }

bool RegexMatcher::search(const Text& pattern, const Text& subject, bool caseSensitive,
                          bool multiline, bool global, bool quoteMarker) {
  // The old spans index the old subject, so they go before it is replaced. After a failed search
  // the accessors therefore find no matches.
  pattern_.reset();
  collection_.reset();
  keepSubject(subject);

  auto object = std::make_shared<PatternObject>();
  object->text = quoteMarker ? replaceQuoteMarkers(pattern) : pattern;
  regex::Options options;
  options.ignoreCase = !caseSensitive;
  options.multiline = multiline;
  options.global = global;
  options.stepLimit = stepLimit_;
  options.maxSteps = maxSteps_;
  if (!object->regex.compile(gbkToUtf16(object->text), options)) return false;
  // Set before the search runs, so patternText() still answers when execution stops at its step
  // bound.
  pattern_ = object;

  regex::GbkUnitsLease units;
  units->convert(subject_);
  regex::ExecuteResult found = object->regex.execute(units->units());
  if (!found.complete) return false;
  auto collection = std::make_shared<Collection>();
  collection->matches = std::move(found.matches);
  // Uses the same lease that converted the subject. In a subject of one double-byte character
  // followed by "a", the "a" moves from unit 1 to byte 2.
  units->toByteOffsets(collection->matches.allSpans());
  collection_ = std::move(collection);
  return true;
}

Text RegexMatcher::patternText() const { return pattern_ ? pattern_->text : Text(); }

Text RegexMatcher::replace(const Text& replacement) const {
  // No collection means the last search failed or none ran. A search that succeeded without
  // matches has an empty collection, and the subject then comes back unchanged, within the length
  // limit.
  if (!collection_) return Text();
  Text out;
  if (!regex::replaceMatches<char>(subject_, collection_->matches, replacement,
                                   regex::Regex::kMaxReplaceUnits, out))
    return Text();
  return out;
}

int RegexMatcher::matchCount() const {
  return collection_ ? static_cast<int>(collection_->matches.size()) : 0;
}

// Turns the 1-based match number into an index and checks both numbers before reading a span; g =
// 0 is the whole match. The pointer leads into collection_, so it must not be kept past the next
// search.
const regex::Span* RegexMatcher::span(int n, int g) const {
  if (!collection_ || n < 1 || n > static_cast<int>(collection_->matches.size())) return nullptr;
  const regex::MatchList& matches = collection_->matches;
  if (g < 0 || g > matches.groupCount() || !matches.span(n - 1, g).matched()) return nullptr;
  return &matches.span(n - 1, g);
}

Text RegexMatcher::matchText(int n, int* position) const {
  const regex::Span* s = span(n, 0);
  if (position) *position = s ? static_cast<int>(s->start) : -1;
  return s ? subject_.substr(s->start, s->end - s->start) : Text();
}

Text RegexMatcher::groupText(int n, int g, int* position) const {
  // Group 0 is refused here because span() would answer it with the whole match.
  const regex::Span* s = g >= 1 ? span(n, g) : nullptr;
  if (position) *position = s ? static_cast<int>(s->start) : -1;
  return s ? subject_.substr(s->start, s->end - s->start) : Text();
}

int RegexMatcher::groupCount() const {
  if (!collection_ || collection_->matches.empty()) return 0;
  return collection_->matches.groupCount();
}

}  // namespace varnock
