// The cost of one poll of the in-memory tracker with a thousand, a hundred thousand and a
// million clients online: it should not grow with the number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "service/online_tracker.h"

namespace {

using varnock::service::MemoryOnlineTracker;
using varnock::service::TrackerTime;

// The address of client number n, as the service hands it to the tracker.
void clientName(std::uint64_t n, std::string& name) {
  char text[24];
  char* at = text + sizeof text;
  // Written from the end: 10.a.b.c for the low 24 bits, the rest in a fourth part.
  auto part = [&at](unsigned value) {
    do {
      *--at = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  };
  part(n & 255);
  *--at = '.';
  part(n >> 8 & 255);
  *--at = '.';
  part(n >> 16 & 255);
  *--at = '.';
  part(static_cast<unsigned>(10 + (n >> 24)));
  name.assign(at, text + sizeof text);
}

std::vector<std::string> clientNames(std::size_t count) {
  std::vector<std::string> names(count);
  for (std::size_t i = 0; i < count; ++i) {
    clientName(i, names[i]);
  }
  return names;
}

// xorshift64*: the benchmark's own choices cost a few instructions and no memory.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Du;
  }
  std::uint64_t below(std::uint64_t n) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
  }
};

// The service's steady state: a pool of clients that poll in random order, one tick of the
// clock a poll; one poll in sixteen is by a client never seen before, who takes the place of a
// random member of the pool. The member who left expires a window later. The window is four
// rounds of the pool, so a member that stays is almost always still counted; about a fifth of
// those online have left and wait to expire.
void BM_SteadyState(benchmark::State& state) {
  const auto online = static_cast<std::uint64_t>(state.range(0));
  const std::uint64_t poolSize = online * 4 / 5;
  const std::uint64_t window = 4 * poolSize;
  std::vector<std::uint32_t> pool(poolSize);
  std::uint64_t nextClient = 0;
  for (std::uint32_t& member : pool) {
    member = static_cast<std::uint32_t>(nextClient++);
  }
  MemoryOnlineTracker tracker{std::chrono::milliseconds(window)};
  Random random;
  std::string name;
  std::int64_t now = 0;
  int counted = 0;
  auto pollOnce = [&] {
    std::uint32_t& member = pool[random.below(poolSize)];
    if ((random.next() & 15) == 0) {
      member = static_cast<std::uint32_t>(nextClient++);
    }
    clientName(member, name);
    counted = *tracker.poll(name, TrackerTime(++now));
  };
  // Two windows bring the tracker to its steady state before anything is measured.
  for (std::uint64_t i = 0; i < 2 * window; ++i) {
    pollOnce();
  }
  for (auto _ : state) {
    pollOnce();
    benchmark::DoNotOptimize(counted);
  }
  state.counters["online"] = counted;
}

// Every poll is by a client already online, the longest unseen: clients that poll in turn.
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

// The slowest single poll while the window fills with 4,194,304 polls (at 70,000 polls a second,
// a minute's window) by the given number of clients: the poll queue grows the whole time, and
// with many clients the table of clients grows too. Each iteration is one fill; the counter is
// the slowest poll.
void BM_SlowestPollWhileTheWindowFills(benchmark::State& state) {
  constexpr std::int64_t kPolls = std::int64_t{1} << 22;
  const auto clients = static_cast<std::int64_t>(state.range(0));
  const std::vector<std::string> names = clientNames(static_cast<std::size_t>(clients));
  double slowestMicroseconds = 0;
  for (auto _ : state) {
    MemoryOnlineTracker tracker{std::chrono::milliseconds(2 * kPolls)};
    for (std::int64_t now = 0; now < kPolls; ++now) {
      const auto before = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(tracker.poll(names[now % clients], TrackerTime(now)));
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - before;
      slowestMicroseconds = std::max(slowestMicroseconds, took.count());
    }
  }
  state.counters["slowest_us"] = slowestMicroseconds;
}

BENCHMARK(BM_SteadyState)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PollByAClientOnline)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PollByANewClientWhileOneExpires)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SlowestPollWhileTheWindowFills)
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
