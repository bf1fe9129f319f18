// The cost of one poll of the in-memory tracker with a thousand and with a million clients
// online: it should not grow with the number.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "service/online_tracker.h"

namespace {

using varnock::service::MemoryOnlineTracker;
using varnock::service::TrackerTime;

std::vector<std::string> clientNames(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back("10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) +
                    "." + std::to_string(i & 255) + ":" + std::to_string(i >> 24));
  }
  return names;
}

// Every poll is by a client already online, the longest unseen: the steady state of clients
// that poll every few seconds.
void BM_PollByAClientOnline(benchmark::State& state) {
  const auto online = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> names = clientNames(online);
  // One millisecond between polls; the window holds exactly the clients online.
  MemoryOnlineTracker tracker{std::chrono::milliseconds(online)};
  std::int64_t now = 0;
  for (; now < static_cast<std::int64_t>(online); ++now) {
    tracker.poll(names[now], TrackerTime(now));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(tracker.poll(names[now % online], TrackerTime(now)));
    ++now;
  }
  state.counters["online"] =
      static_cast<double>(*tracker.poll(names[now % online], TrackerTime(now)));
}

// Every poll is by a client not seen before, and one client expires: clients that come and go.
void BM_PollByANewClientWhileOneExpires(benchmark::State& state) {
  const auto online = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> names = clientNames(2 * online);
  MemoryOnlineTracker tracker{std::chrono::milliseconds(online - 1)};
  std::int64_t now = 0;
  for (; now < static_cast<std::int64_t>(online); ++now) {
    tracker.poll(names[now], TrackerTime(now));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(tracker.poll(names[now % (2 * online)], TrackerTime(now)));
    ++now;
  }
  state.counters["online"] =
      static_cast<double>(*tracker.poll(names[now % (2 * online)], TrackerTime(now)));
}

BENCHMARK(BM_PollByAClientOnline)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PollByANewClientWhileOneExpires)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
