#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>

#include "tests/web/regex/regex_cases.h"
#include "tests/web/regex/regex_generator.h"
#include "tests/web/regex/regex_pages.h"
#include "tests/web/regex/regex_render.h"
#include "web/regex/regex.h"
#include "web/regex/regex_compiler.h"
#include "web/regex/regex_parser.h"

namespace varnock::regex::testing {
namespace {

// Every search the program runs must end within a second: the work bound gives up after about
// a quarter of that here (the slowest row below). The bound checked is generous, for loaded test
// machines and the emulated 32-bit runs; the sanitizer builds run the same work many times
// slower and get room for it. (<ctime> rather than <chrono>, whose C++20 form does not compile
// with GBK literals.)
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSearchSecondsBound = 20.0;
#else
constexpr double kSearchSecondsBound = 4.0;
#endif

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::u16string repeated(std::u16string_view piece, size_t times) {
  std::u16string out;
  out.reserve(piece.size() * times);
  for (size_t k = 0; k < times; ++k) out += piece;
  return out;
}

TEST(RegexEngine, DialectTable) {
  for (const RegexCase& c : kDialectCases) {
    EXPECT_EQ(runCase(c.pattern, c.flags, c.subject), c.expected)
        << "pattern " << escapeUnits(c.pattern) << " flags '" << c.flags << "' subject "
        << escapeUnits(c.subject);
  }
}

TEST(RegexEngine, ReplaceTable) {
  for (const ReplaceCase& c : kReplaceCases) {
    EXPECT_EQ(runReplace(c.pattern, c.flags, c.subject, c.replacement), c.expected)
        << "pattern " << escapeUnits(c.pattern) << " replacement " << escapeUnits(c.replacement);
  }
}

bool searchedAsChain(std::u16string_view pattern, bool ignoreCase) {
  Tree tree;
  if (!parsePattern(pattern, ignoreCase, tree)) return false;
  Program program;
  compileTree(std::move(tree), ignoreCase, false, program);
  return program.chained;
}

// Literals joined by lazy runs are searched literal by literal; an empty look-ahead at the end
// changes nothing a pattern matches but sends it through the backtracking machine, whose
// results the literal search must give.
TEST(RegexEngine, LiteralChainsMatchAsTheMachineDoes) {
  ASSERT_TRUE(searchedAsChain(withQuotes(kSupportersPattern), true));
  ASSERT_TRUE(searchedAsChain(withQuotes(kAtlasPattern), true));
  ASSERT_FALSE(searchedAsChain(withQuotes(kSupportersPattern) + u"(?=)", true));
  ASSERT_FALSE(searchedAsChain(u"a\\n(.*?)b", false));  // a run may end at a line feed
  PatternGenerator generator(7);
  int chains = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::u16string pattern = generator.chainPattern();
    const std::string flags = generator.flags();
    const std::u16string subject = generator.chainSubject();
    chains += searchedAsChain(pattern, flags.find('i') != std::string::npos);
    ASSERT_EQ(runCase(pattern, flags, subject), runCase(pattern + u"(?=)", flags, subject))
        << "pattern " << escapeUnits(pattern) << " flags '" << flags << "' subject "
        << escapeUnits(subject);
  }
  EXPECT_GT(chains, 10000);
}

// Lazy groups over a subject far longer than any call stack could follow one frame per
// character: the matcher keeps its state on the heap and its memory linear in the subject.
TEST(RegexEngine, LongSubjectsDoNotExhaustTheStack) {
  const size_t size = 10u << 20;
  std::u16string subject(size, u'x');
  subject[0] = u'<';
  subject[size - 1] = u'>';
  struct {
    const char16_t* pattern;
    std::ptrdiff_t groupEnd;
  } cases[] = {
      {u"<(.*?)>", static_cast<std::ptrdiff_t>(size - 1)},
      {u"<(.*)>", static_cast<std::ptrdiff_t>(size - 1)},
      {u"<((?:.)*?)>", static_cast<std::ptrdiff_t>(size - 1)},
      {u"<(.*?)(.*?)(.*?)>", static_cast<std::ptrdiff_t>(1)},
  };
  for (const auto& c : cases) {
    Regex re;
    Options options;
    options.stepLimit = options.maxSteps = 100 * size;  // about memory, not the work bound
    ASSERT_TRUE(re.compile(c.pattern, options));
    const ExecuteResult result = re.execute(subject);
    ASSERT_TRUE(result.complete) << escapeUnits(c.pattern);
    ASSERT_EQ(result.matches.size(), 1u) << escapeUnits(c.pattern);
    EXPECT_EQ(result.matches.span(0, 0).end, static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(result.matches.span(0, 1).end, c.groupEnd) << escapeUnits(c.pattern);
  }
}

// A loop over a group keeps a few records per iteration on its heap stack.
TEST(RegexEngine, LoopsOverGroupsRunOnTheHeap) {
  const size_t size = 1u << 20;
  std::u16string subject(size, u'x');
  subject[0] = u'<';
  subject[size - 1] = u'>';
  const char16_t* patterns[] = {u"<((?:xx|y)*)>", u"<((?:xx|y)*?)>", u"<(x(?=x)|x)+>"};
  for (const char16_t* pattern : patterns) {
    Regex re;
    Options options;
    options.stepLimit = options.maxSteps = 100 * size;  // about memory, not the work bound
    ASSERT_TRUE(re.compile(pattern, options));
    const ExecuteResult result = re.execute(subject);
    ASSERT_TRUE(result.complete) << escapeUnits(pattern);
    ASSERT_EQ(result.matches.size(), 1u) << escapeUnits(pattern);
    EXPECT_EQ(result.matches.span(0, 0).end, static_cast<std::ptrdiff_t>(size))
        << escapeUnits(pattern);
  }
}

// Patterns whose backtracking explodes end within the work bound as an incomplete search
// rather than running for hours or crashing; those that cannot match because a character every
// match needs is missing (or stands too early) give up before any backtracking.
TEST(RegexEngine, HostilePatternsAndSubjectsEndWithinTheBound) {
  const std::u16string megabyte(1u << 20, u'a');
  const std::u16string thirtyA(30, u'a');
  const std::u16string fortyA(40, u'a');
  enum Expect { NoMatch, GivesUp, Either };
  const struct {
    const char16_t* pattern;
    std::u16string subject;
    Expect expect;
  } cases[] = {
      {u"(a+)+b", thirtyA, NoMatch},
      {u"(a+)+b", u"b" + thirtyA, NoMatch},
      {u"[^x]*y", megabyte, NoMatch},
      {u"(a+)+b", fortyA + u"!b", GivesUp},
      {u"(a|a)*b", fortyA + u"!b", GivesUp},
      {u"(a*)*b", fortyA + u"!b", GivesUp},
      {u"((a?){20}a{20})+b", fortyA + u"!b", GivesUp},
      {u"[^x]*y", megabyte + u"xy", Either},
      {u"(.*a){20}b", megabyte + u"b", Either},
      {u"ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A(.*?)ASD", u"ASD" + megabyte + u"ASD", Either},
      // Literals joined by lazy runs are searched literal by literal: a line that lacks the last
      // one is given up once, not split every way the runs could take it.
      {u"ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A(.*?)ASD", u"ASD" + std::u16string(3000, u'a') + u"\nASD",
       NoMatch},
      // The same with a class for the last run goes through the backtracking machine.
      {u"ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A([^\n]*?)ASD",
       u"ASD" + std::u16string(3000, u'a') + u"\nASD", GivesUp},
      {u"<meta.+?charset=[^\\w]?([-\\w]+)", repeated(u"<meta ", 200000) + u"charset=x", Either},
  };
  for (const auto& c : cases) {
    Regex re;
    Options options;
    options.ignoreCase = options.multiline = options.global = true;
    ASSERT_TRUE(re.compile(c.pattern, options));
    const double start = processorSeconds();
    const ExecuteResult result = re.execute(c.subject);
    const double took = processorSeconds() - start;
    EXPECT_LT(took, kSearchSecondsBound) << escapeUnits(c.pattern);
    EXPECT_LE(result.steps, stepBudget(options, c.subject.size()) + c.subject.size())
        << escapeUnits(c.pattern);
    if (c.expect == NoMatch) {
      EXPECT_TRUE(result.complete) << escapeUnits(c.pattern);
      EXPECT_TRUE(result.matches.empty()) << escapeUnits(c.pattern);
    } else if (c.expect == GivesUp) {
      EXPECT_FALSE(result.complete) << escapeUnits(c.pattern);
    }
    if (!result.complete) {
      EXPECT_TRUE(result.matches.empty());
    }
  }
}

// The work allowed grows with the subject up to a ceiling that holds a search to the bound.
TEST(RegexEngine, WorkBoundScalesWithTheSubjectUpToACeiling) {
  const Options options;
  EXPECT_EQ(stepBudget(options, 0), Options::kBaseSteps);
  EXPECT_EQ(stepBudget(options, 1000), Options::kBaseSteps + 1000 * Options::kStepsPerUnit);
  EXPECT_EQ(stepBudget(options, 1u << 30), Options::kMaxSteps);
}

// A replacement that copies the rest of the subject for every match would grow with the
// square of the subject: it fails as a whole instead of exhausting memory.
TEST(RegexEngine, ReplaceResultIsBounded) {
  const std::u16string subject(100000, u'a');
  Regex re;
  Options options;
  options.global = true;
  ASSERT_TRUE(re.compile(u"a", options));
  std::u16string out = u"old";
  EXPECT_FALSE(re.replace(subject, u"$'", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(re.replace(subject, u"$&$&", out));
  EXPECT_EQ(out.size(), 2 * subject.size());
}

// Deep nesting is refused as a syntax error instead of recursing without bound.
TEST(RegexEngine, DeepNestingIsRejected) {
  const std::u16string deep = std::u16string(100000, u'(') + u"a" + std::u16string(100000, u')');
  Regex re;
  EXPECT_FALSE(re.compile(deep, Options{}));
  const std::u16string shallow = std::u16string(50, u'(') + u"a" + std::u16string(50, u')');
  EXPECT_TRUE(re.compile(shallow, Options{}));
  EXPECT_EQ(re.groupCount(), 50);
}

}  // namespace
}  // namespace varnock::regex::testing
