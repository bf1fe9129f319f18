// Times one side of the comparison with JavaScript's RegExp on the program's big inputs: the
// atlas results pattern over 1 MB pages of several kinds and the supporters pattern over a 1 MB
// list. scripts/bench-regex.sh runs this program and node (regex_benchmark.js) in turns and
// prints the ratios.
//   regex_benchmark inputs DIR           writes NAME.pattern, NAME.subject (UTF-16LE) and
//                                        NAME.flags for node, and prints the names
//   regex_benchmark engine|matcher SECONDS [NAME...]
//                                        times every input (or those named) for at least
//                                        SECONDS of processor time and prints
//                                        "NAME UNITS_PER_SECOND MATCHES"
// engine is Regex::execute on the UTF-16 subject; matcher is RegexMatcher::search on the GBK
// subject as the program calls it, conversion and byte offsets included. Both count the
// subject's UTF-16 units, as node does.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/web/regex/regex_pages.h"
#include "text/codepage.h"
#include "web/regex/regex.h"
#include "web/regex/regex_matcher.h"

namespace varnock::regex::testing {
namespace {

struct Input {
  std::string name;
  Text gbkPattern;  // as the program passes it, "#引号" for a double quote
  Text gbkSubject;
  std::u16string pattern;
  std::u16string subject;
};

// The input made large enough to hold at least 1 MB of GBK text.
Text toMegabyte(Text (*make)(size_t)) {
  const size_t base = make(1).size();
  const size_t step = make(2).size() - base;
  return make(((1u << 20) - std::min<size_t>(base, 1u << 20)) / step + 2);
}

std::vector<Input> inputs() {
  struct {
    const char* name;
    const char* pattern;
    Text (*page)(size_t);
  } const kinds[] = {
      {"atlas-results", kAtlasPattern, atlasSearchPage},
      {"atlas-minified", kAtlasPattern, atlasMinifiedPage},
      {"atlas-sparse", kAtlasPattern, atlasSparsePage},
      {"atlas-listing", kAtlasPattern, atlasListingPage},
      {"supporters", kSupportersPattern, supportersList},
  };
  std::vector<Input> all;
  for (const auto& kind : kinds) {
    Input in;
    in.name = kind.name;
    in.gbkPattern = kind.pattern;
    in.gbkSubject = toMegabyte(kind.page);
    in.pattern = withQuotes(kind.pattern);
    in.subject = gbkToUtf16(in.gbkSubject);
    all.push_back(std::move(in));
  }
  return all;
}

// Processor time of the process, as node measures its own.
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program's switches for both patterns: case ignored, every match.
size_t engineMatches(const Input& in) {
  Regex re;
  Options options;
  options.ignoreCase = true;
  options.global = true;
  if (!re.compile(in.pattern, options)) return 0;
  return re.execute(in.subject).matches.size();
}

size_t matcherMatches(const Input& in) {
  RegexMatcher m;
  if (!m.search(in.gbkPattern, in.gbkSubject, false, false, true, true)) return 0;
  return static_cast<size_t>(m.matchCount());
}

void writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

int writeInputs(const std::string& dir) {
  for (const Input& in : inputs()) {
    writeFile(dir + "/" + in.name + ".pattern", in.pattern.data(), in.pattern.size() * 2);
    writeFile(dir + "/" + in.name + ".subject", in.subject.data(), in.subject.size() * 2);
    writeFile(dir + "/" + in.name + ".flags", "gi", 2);
    std::printf("%s\n", in.name.c_str());
  }
  return 0;
}

int timeInputs(bool matcher, double seconds, const std::vector<std::string>& names) {
  for (const Input& in : inputs()) {
    if (!names.empty() && std::find(names.begin(), names.end(), in.name) == names.end()) continue;
    auto once = [&] { return matcher ? matcherMatches(in) : engineMatches(in); };
    size_t found = 0;
    for (int i = 0; i < 3; ++i) found = once();  // warm caches and the allocator
    int runs = 0;
    const double started = processorSeconds();
    double elapsed = 0;
    while (elapsed < seconds || runs < 5) {
      found = once();
      ++runs;
      elapsed = processorSeconds() - started;
    }
    std::printf("%s %.0f %zu\n", in.name.c_str(),
                static_cast<double>(in.subject.size()) * runs / elapsed, found);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace varnock::regex::testing

int main(int argc, char** argv) {
  using namespace varnock::regex::testing;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "inputs" && argc == 3) return writeInputs(argv[2]);
  if ((mode == "engine" || mode == "matcher") && argc >= 3)
    return timeInputs(mode == "matcher", std::atof(argv[2]), {argv + 3, argv + argc});
  std::fprintf(stderr, "usage: regex_benchmark inputs DIR | engine|matcher SECONDS [NAME...]\n");
  return 2;
}
