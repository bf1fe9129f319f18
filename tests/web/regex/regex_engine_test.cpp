#include <gtest/gtest.h>

#include <string>

#include "tests/web/regex/regex_cases.h"
#include "tests/web/regex/regex_render.h"
#include "web/regex/regex.h"

namespace varnock::regex::testing {
namespace {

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
    ASSERT_TRUE(re.compile(c.pattern, Options{}));
    const ExecuteResult result = re.execute(subject);
    ASSERT_TRUE(result.complete) << escapeUnits(c.pattern);
    ASSERT_EQ(result.matches.size(), 1u) << escapeUnits(c.pattern);
    EXPECT_EQ(result.matches[0].spans[0].end, static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(result.matches[0].spans[1].end, c.groupEnd) << escapeUnits(c.pattern);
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
    ASSERT_TRUE(re.compile(pattern, Options{}));
    const ExecuteResult result = re.execute(subject);
    ASSERT_TRUE(result.complete) << escapeUnits(pattern);
    ASSERT_EQ(result.matches.size(), 1u) << escapeUnits(pattern);
    EXPECT_EQ(result.matches[0].spans[0].end, static_cast<std::ptrdiff_t>(size))
        << escapeUnits(pattern);
  }
}

// Patterns whose backtracking explodes end within the work bound as an incomplete search
// rather than running for hours or crashing (the test's time limit holds them to that).
TEST(RegexEngine, CatastrophicPatternsStopCleanly) {
  const std::u16string subject = std::u16string(40, u'a') + u"!";
  const char16_t* patterns[] = {u"(a+)+b", u"(a|a)*b", u"(a*)*b", u"((a?){20}a{20})+b"};
  for (const char16_t* pattern : patterns) {
    Regex re;
    Options options;
    options.stepLimit =
        10'000'000;  // the default would take seconds here, under the sanitizers minutes
    ASSERT_TRUE(re.compile(pattern, options));
    const ExecuteResult result = re.execute(subject);
    EXPECT_FALSE(result.complete) << escapeUnits(pattern);
    EXPECT_TRUE(result.matches.empty());
  }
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
