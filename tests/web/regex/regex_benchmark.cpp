// The engine against JavaScript's RegExp on the program's two big inputs: the atlas results
// pattern over a 1 MB search page and the supporters pattern over a 1 MB list. Google Benchmark
// times the engine; node times its RegExp on the same inputs in the same run; the ratio of the
// two throughputs is printed at the end (scripts/bench-regex.sh builds and runs this).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "tests/web/regex/regex_pages.h"
#include "text/codepage.h"
#include "web/regex/regex.h"
#include "web/regex/regex_matcher.h"

namespace varnock::regex::testing {
namespace {

struct Input {
  std::string name;
  Text gbkPattern;
  Text gbkSubject;
  std::u16string pattern;
  std::u16string subject;
  int matches = 0;
};

// The input made large enough to hold at least 1 MB of GBK text.
Text toMegabyte(Text (*make)(size_t)) {
  const size_t base = make(1).size();
  const size_t step = make(2).size() - base;
  return make(((1u << 20) - std::min<size_t>(base, 1u << 20)) / step + 2);
}

std::map<std::string, Input>& inputs() {
  static std::map<std::string, Input> all;
  return all;
}

void addInput(const std::string& name, const Text& pattern, Text subject) {
  Input in;
  in.name = name;
  in.gbkPattern = pattern;
  in.gbkSubject = std::move(subject);
  // The program passes its patterns with "#引号" standing for a double quote.
  const Text marker = "#引号";
  Text plain;
  size_t from = 0;
  for (size_t at; (at = pattern.find(marker, from)) != Text::npos; from = at + marker.size())
    plain += pattern.substr(from, at - from) + "\"";
  plain += pattern.substr(from);
  in.pattern = gbkToUtf16(plain);
  in.subject = gbkToUtf16(in.gbkSubject);
  inputs()[name] = std::move(in);
}

void engine(benchmark::State& state, const std::string& name) {
  const Input& in = inputs().at(name);
  Regex re;
  if (!re.compile(in.pattern, Options{true, false, true})) {
    state.SkipWithError("pattern rejected");
    return;
  }
  size_t found = 0;
  for (auto _ : state) {
    const ExecuteResult result = re.execute(in.subject);
    found = result.matches.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.subject.size()));
}

// The whole matcher as the program calls it: conversion from GBK, search and byte offsets.
void matcher(benchmark::State& state, const std::string& name) {
  const Input& in = inputs().at(name);
  int found = 0;
  for (auto _ : state) {
    RegexMatcher m;
    m.search(in.gbkPattern, in.gbkSubject, false, false, true, true);
    found = m.matchCount();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = found;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.subject.size()));
}

// Keeps the engine's throughput per input for the comparison at the end.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions only the median counts.
      std::string name = run.benchmark_name();
      if (const size_t at = name.find("/real_time"); at != std::string::npos) name.erase(at, 10);
      const std::string median = "_median";
      if (run.run_type == Run::RT_Aggregate) {
        if (name.size() <= median.size() ||
            name.compare(name.size() - median.size(), median.size(), median) != 0)
          continue;
        name.resize(name.size() - median.size());
      }
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates[name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

void writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::map<std::string, double> runNode(const std::string& dir) {
  std::string names;
  for (const auto& [name, in] : inputs()) {
    writeFile(dir + "/" + name + ".pattern", in.pattern.data(), in.pattern.size() * 2);
    writeFile(dir + "/" + name + ".subject", in.subject.data(), in.subject.size() * 2);
    writeFile(dir + "/" + name + ".flags", "gi", 2);
    names += " " + name;
  }
  std::map<std::string, double> rates;
  const std::string command =
      "node '" VARNOCK_REGEX_SOURCE_DIR "/regex_benchmark.js' '" + dir + "'" + names;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rates;
  char name[64];
  double rate = 0, checksum = 0;
  while (std::fscanf(pipe, "%63s %lf %lf", name, &rate, &checksum) == 3) rates[name] = rate;
  pclose(pipe);
  return rates;
}

}  // namespace
}  // namespace varnock::regex::testing

int main(int argc, char** argv) {
  using namespace varnock::regex::testing;
  addInput("atlas", kAtlasPattern, toMegabyte(atlasSearchPage));
  addInput("supporters", kSupportersPattern, toMegabyte(supportersList));
  for (const auto& [name, in] : inputs()) {
    // Processor time, as the node script measures too.
    benchmark::RegisterBenchmark(("engine/" + name).c_str(), engine, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("matcher/" + name).c_str(), matcher, name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  // node runs before and after the engine and its better figure counts, so that a busy moment
  // on a shared machine does not flatter the engine.
  std::map<std::string, double> node = runNode(VARNOCK_REGEX_WORK_DIR);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  for (const auto& [name, rate] : runNode(VARNOCK_REGEX_WORK_DIR))
    node[name] = std::max(node[name], rate);
  std::printf("\nSpeed in millions of subject units (UTF-16) per second:\n");
  std::printf("%-12s %10s %14s %14s %10s\n", "input", "units", "engine M/s", "node M/s", "ratio");
  for (const auto& [name, in] : inputs()) {
    const auto ours = collector.rates.find("engine/" + name);
    const auto theirs = node.find(name);
    if (ours == collector.rates.end() || theirs == node.end()) {
      std::printf("%-12s  (no figure: %s)\n", name.c_str(),
                  theirs == node.end() ? "node did not run" : "filtered");
      continue;
    }
    // MB here are millions of UTF-16 units of the subject, on both sides.
    std::printf("%-12s %9.2fM %14.1f %14.1f %9.2fx\n", name.c_str(), in.subject.size() / 1e6,
                ours->second / 1e6, theirs->second / 1e6, ours->second / theirs->second);
  }
  return 0;
}
