// Fuzzes the engine and the matcher with a pattern, a subject and switches taken from the input:
// byte 0 holds the switches, then the pattern up to a zero byte, then the subject. Bytes become
// UTF-16 units one for one, except that 0xFF followed by two bytes makes one unit from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/regex/regex.h"
#include "web/regex/regex_chain.h"
#include "web/regex/regex_compiler.h"
#include "web/regex/regex_matcher.h"
#include "web/regex/regex_parser.h"
#include "web/regex/regex_vm.h"

namespace {

std::u16string units(const std::uint8_t* data, size_t size) {
  std::u16string out;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      out.push_back(static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]));
      i += 2;
    } else {
      out.push_back(data[i]);
    }
  }
  return out;
}

// Enough for every sane pattern on a fuzzer's short subjects; a catastrophic one stops early.
constexpr std::uint64_t kSteps = 2'000'000;

void check(bool condition) {
  if (!condition) std::abort();
}

// A pattern searched literal by literal gives, match for match, what the backtracking machine
// gives for the same program (as far as the machine gets within its bound).
void checkChainAgainstMachine(const std::u16string& pattern, const varnock::regex::Options& options,
                              const std::u16string& subject) {
  using namespace varnock::regex;
  Tree tree;
  if (!parsePattern(pattern, options.ignoreCase, tree)) return;
  Program program;
  compileTree(std::move(tree), options.ignoreCase, options.multiline, program);
  if (!program.chained) return;
  // The machine may need far more work than the chain: a bound that keeps the fuzzer fast.
  ChainSearch chain(program, subject, kSteps);
  Machine machine(program, subject, kSteps / 20);
  std::vector<Span> ours(program.groupCount + 1), theirs(program.groupCount + 1);
  for (std::ptrdiff_t from = 0; from <= static_cast<std::ptrdiff_t>(subject.size());) {
    const Outcome expected = machine.search(from, theirs.data());
    if (expected == Outcome::TooComplex) return;
    check(chain.search(from, ours.data()) == expected);
    if (expected == Outcome::NotFound) return;
    for (size_t g = 0; g < ours.size(); ++g)
      check(ours[g].start == theirs[g].start && ours[g].end == theirs[g].end);
    from = ours[0].end;  // chains never match the empty text
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::uint8_t switches = data[0];
  const std::uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  size_t split = 0;
  while (split < restSize && rest[split] != 0) ++split;
  const std::u16string pattern = units(rest, split);
  const std::u16string subject =
      split < restSize ? units(rest + split + 1, restSize - split - 1) : u"";

  varnock::regex::Options options;
  options.ignoreCase = switches & 1;
  options.multiline = switches & 2;
  options.global = switches & 4;
  options.stepLimit = kSteps;
  varnock::regex::Regex re;
  if (re.compile(pattern, options)) {
    const varnock::regex::ExecuteResult result = re.execute(subject);
    std::ptrdiff_t previousEnd = -1;
    const varnock::regex::MatchList& matches = result.matches;
    check(matches.groupCount() == re.groupCount());
    for (size_t m = 0; m < matches.size(); ++m) {
      const varnock::regex::Span whole = matches.span(m, 0);
      check(whole.start >= 0 && whole.start <= whole.end &&
            whole.end <= static_cast<std::ptrdiff_t>(subject.size()));
      check(whole.start >= previousEnd);
      previousEnd = whole.end;
      for (int g = 0; g <= matches.groupCount(); ++g) {
        const varnock::regex::Span s = matches.span(m, g);
        check(!s.matched() ||
              (s.start <= s.end && s.end <= static_cast<std::ptrdiff_t>(subject.size())));
      }
    }
    std::u16string replaced;
    if (switches & 8) (void)re.replace(subject, u"[$1$&$`$'$$]", replaced);
    checkChainAgainstMachine(pattern, options, subject);
  }

  // The matcher over the same bytes read as GBK.
  const std::string gbkPattern(reinterpret_cast<const char*>(rest), split);
  const std::string gbkSubject =
      split < restSize
          ? std::string(reinterpret_cast<const char*>(rest + split + 1), restSize - split - 1)
          : "";
  varnock::RegexMatcher matcher;
  matcher.setStepLimit(kSteps);
  if (matcher.search(gbkPattern, gbkSubject, !(switches & 1), switches & 2, switches & 4,
                     switches & 16)) {
    for (int n = 1; n <= matcher.matchCount(); ++n) {
      int position = 0;
      const std::string text = matcher.matchText(n, &position);
      check(position >= 0 && gbkSubject.compare(position, text.size(), text) == 0);
      for (int g = 1; g <= matcher.groupCount(); ++g) {
        const std::string group = matcher.groupText(n, g, &position);
        check(position < 0 ? group.empty()
                           : gbkSubject.compare(position, group.size(), group) == 0);
      }
    }
    (void)matcher.replace("$2-$&");
  }
  return 0;
}
