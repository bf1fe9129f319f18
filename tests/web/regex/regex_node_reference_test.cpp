// Runs the dialect table, and a few thousand generated patterns and subjects, through
// JavaScript's RegExp (node) and through the engine, and compares the rendered results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/web/regex/regex_cases.h"
#include "tests/web/regex/regex_generator.h"
#include "tests/web/regex/regex_pages.h"
#include "text/codepage.h"
#include "tests/web/regex/regex_render.h"

namespace varnock::regex::testing {
namespace {

// One case for both engines. The tests fill it by position, so the order of the fields matters,
// and replacement is read only when replace is true.
struct Job {
  bool replace = false;
  std::string flags;
  std::u16string pattern, subject, replacement;
};

// Writes the text as decimal UTF-16 units joined by commas, so "a" and a line feed become "97,10".
// A tab or line feed inside a pattern or subject therefore cannot break the tab-separated,
// one-line-per-job input file. An empty text gives an empty field.
std::string unitList(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i) out.push_back(',');
    out += std::to_string(static_cast<unsigned>(text[i]));
  }
  return out;
}

// Results of node for each job, in order; empty when node could not be run.
std::vector<std::string> runNode(const std::vector<Job>& jobs, const std::string& name) {
  const std::string dir = VARNOCK_REGEX_WORK_DIR;
  const std::string in = dir + "/" + name + ".in", out = dir + "/" + name + ".out";
  {
    // The inner block closes the stream, which flushes the jobs to disk before node opens the
    // file.
    std::ofstream file(in, std::ios::binary);
    for (const Job& j : jobs) {
      file << (j.replace ? "replace" : "match") << '\t' << j.flags << '\t' << unitList(j.pattern)
           << '\t' << unitList(j.subject);
      if (j.replace) file << '\t' << unitList(j.replacement);
      file << '\n';
    }
  }
  // Results left by an earlier run must not be taken for this one's if node writes nothing.
  std::remove(out.c_str());
  const std::string command =
      "node '" VARNOCK_REGEX_SOURCE_DIR "/regex_reference.js' '" + in + "' '" + out + "'";
  // An empty list fails the size check in compareWithNode whenever there are jobs, so a missing
  // node shows up as a failed test.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream file(out, std::ios::binary);
  std::vector<std::string> results;
  std::string line;
  while (std::getline(file, line)) results.push_back(line);
  return results;
}

std::string runEngine(const Job& j) {
  return j.replace ? runReplace(j.pattern, j.flags, j.subject, j.replacement)
                   : runCase(j.pattern, j.flags, j.subject);
}

void compareWithNode(const std::vector<Job>& jobs, const std::string& name) {
  const std::vector<std::string> expected = runNode(jobs, name);
  // Stops here on a mismatch, because the loop below pairs results with jobs by index and would
  // read past the end of a shorter list.
  ASSERT_EQ(expected.size(), jobs.size()) << "node did not answer for every case";
  int differences = 0;
  // Stops after 20 differences, so that one broken feature does not flood the log with thousands
  // of failures.
  for (size_t i = 0; i < jobs.size() && differences < 20; ++i) {
    const std::string ours = runEngine(jobs[i]);
    if (ours != expected[i]) ++differences;
    EXPECT_EQ(ours, expected[i]) << "pattern " << escapeUnits(jobs[i].pattern) << " flags '"
                                 << jobs[i].flags << "' subject " << escapeUnits(jobs[i].subject);
  }
}

TEST(RegexNodeReference, DialectTableAgrees) {
  std::vector<Job> jobs;
  for (const RegexCase& c : kDialectCases)
    if (c.references & kNode) jobs.push_back(Job{false, c.flags, c.pattern, c.subject, u""});
  for (const ReplaceCase& c : kReplaceCases)
    if (c.references & kNode)
      jobs.push_back(Job{true, c.flags, c.pattern, c.subject, c.replacement});
  compareWithNode(jobs, "dialect");
}

// The program's three patterns, with their switches, over the pages they are made for.
TEST(RegexNodeReference, ProgramPatternsOverTheirPagesAgree) {
  std::vector<Job> jobs;
  for (const ProgramPatternCase& c : programPatternCases())
    jobs.push_back({false, c.flags, c.pattern, c.subject, u""});
  compareWithNode(jobs, "pages");
}

// Jobs from the generator: every tenth a replacement when replaceToo.
template <class MakePattern, class MakeSubject>
std::vector<Job> generatedJobs(PatternGenerator& generator, MakePattern pattern,
                               MakeSubject subject, bool replaceToo) {
  std::vector<Job> jobs;
  // Pattern, flags and subject draw from one generator state, so their order is part of what a
  // seed means: swapping two calls changes the cases.
  for (int i = 0; i < 3000; ++i) {
    Job j;
    j.pattern = pattern();
    j.flags = generator.flags();
    j.subject = subject();
    // With 3000 jobs this makes 300 replacements, at 0, 10, 20 and so on up to 2990.
    if (replaceToo && i % 10 == 0) {
      j.replace = true;
      j.replacement = u"<$1|$&|$$>";
    }
    jobs.push_back(std::move(j));
  }
  return jobs;
}

TEST(RegexNodeReference, GeneratedPatternsAgree) {
  // A fixed seed gives the same cases on every run, so a reported difference can be reproduced.
  PatternGenerator g(20261215);
  compareWithNode(generatedJobs(
                      g, [&] { return g.pattern(); }, [&] { return g.subject(); }, true),
                  "generated");
}

TEST(RegexNodeReference, GeneratedLiteralChainsAgree) {
  PatternGenerator g(20260407);
  compareWithNode(generatedJobs(
                      g, [&] { return g.chainPattern(); }, [&] { return g.chainSubject(); }, false),
                  "chains");
}

}  // namespace
}  // namespace varnock::regex::testing
