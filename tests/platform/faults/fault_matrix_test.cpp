// Every network client of the program against every way a server can misbehave (the
// fault-server fixture), as one table. Each cell must return within the client's bound, keep at
// most kMaxPageBytes, report the failure as the client does, and hold no byte that the server
// did not send as the body. The cells run side by side, so the whole table takes about as long
// as its slowest cell.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/page_fetcher.h"
#include "platform/winhttp/web_request.h"
#include "web/fetch/page_limits.h"
#include "web/fetch/service_protocol.h"
#include "web/request/request_engine.h"
#include "web/request/status_texts.h"

namespace varnock {
namespace {

const Text kServer = "http://127.0.0.1:" + std::to_string(VARNOCK_FAULT_PORT);
const Text kRefused = "http://127.0.0.1:" + std::to_string(VARNOCK_FAULT_REFUSED_PORT);

// What one call gave back.
struct Result {
  Bytes body;
  Text status;  // webRequest's status text; the label text for the online count
};

struct Client {
  const char* name;
  int boundMs;
  std::function<Result(const Text& baseUrl)> call;
};

// Adding a client is one row.
const Client kClients[] = {
    {"fetchPage", kInetExchangeBoundMs,
     [](const Text& base) { return Result{fetchPage(base + "/")}; }},
    {"plainRequest", kInetExchangeBoundMs,
     [](const Text& base) { return Result{plainRequest(base + "/")}; }},
    {"webRequest", kWebRequestBoundMs,
     [](const Text& base) {
       Result r;
       (void)webRequest(base + "/", 0, {}, {}, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0,
                        nullptr, &r.status, &r.body);
       return r;
     }},
    {"onlineCount", kInetExchangeBoundMs,
     [](const Text& base) {
       Result r;
       int calls = 0;
       refreshOnlineCount(
           [&](const Text& label) {
             r.status = label;
             ++calls;
           },
           base);
       if (calls != 1) r.status = "label set " + std::to_string(calls) + " times";
       return r;
     }},
};

// What a cell must give. Body: the bytes a client may keep (every byte from this set), and the
// most of them. A failure is what the client reports when it gets no usable page: an empty
// body; for webRequest a status that is not a success; for the online count the label "当线".
struct Mode {
  const char* name;
  const char* path;  // empty: the refused port
  const char* bodyBytes;
  std::size_t maxBody;
  bool failure;  // every client must report a failure
};

const Mode kModes[] = {
    {"refuse", "", "", 0, true},
    {"accept, never answer", "/silent", "", 0, true},
    {"head, then silent", "/head-silent", "", 0, true},
    {"drip 1 byte/s", "/drip", "f", 64, true},
    {"reset in the head", "/reset-head", "", 0, true},
    {"reset in the body", "/reset-body", "f", 1000, true},
    {"1 MiB header line", "/long-header", "f", 4, false},
    {"200 MiB body", "/huge-body", "f", kMaxPageBytes, true},
    {"broken chunked", "/bad-chunked", "f", 8, false},
    {"redirect loop", "/redirect-loop", "", 0, true},
    {"redirect to file:", "/redirect-scheme", "", 0, true},
    {"Content-Length too long", "/length-short", "1", 100, false},
    {"Content-Length too short", "/length-long", "2", 1000, false},
    {"non-HTTP bytes", "/garbage", nullptr, 4096 + 64, false},
};

bool failed(const Client& client, const Result& r) {
  if (std::string(client.name) == "webRequest")
    return r.body.empty() || r.status.rfind("200", 0) != 0 || r.status == status::kReadFailed;
  if (std::string(client.name) == "onlineCount") return r.status == "当线";
  return r.body.empty();
}

struct Cell {
  const Client* client;
  const Mode* mode;
  Result result;
  ULONGLONG ms = 0;
};

std::size_t peakPrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return counters.PeakPagefileUsage;
}

TEST(FaultMatrix, EveryClientSurvivesEveryMisbehavingServer) {
  std::vector<Cell> cells;
  for (const Client& client : kClients)
    for (const Mode& mode : kModes) cells.push_back(Cell{&client, &mode, {}, 0});

  std::vector<std::thread> threads;
  for (Cell& cell : cells) {
    threads.emplace_back([&cell] {
      const Text base = *cell.mode->path ? kServer + cell.mode->path : kRefused;
      const ULONGLONG start = GetTickCount64();
      cell.result = cell.client->call(base);
      cell.ms = GetTickCount64() - start;
    });
  }
  for (std::thread& t : threads) t.join();

  std::printf("%-14s %-26s %9s %8s  %s\n", "client", "mode", "bytes", "ms", "status");
  for (const Cell& cell : cells) {
    const Client& client = *cell.client;
    const Mode& mode = *cell.mode;
    const Result& r = cell.result;
    std::printf("%-14s %-26s %9zu %8llu  %s\n", client.name, mode.name, r.body.size(),
                static_cast<unsigned long long>(cell.ms), r.status.c_str());
    const std::string where = std::string(client.name) + " / " + mode.name;
    EXPECT_LE(cell.ms, static_cast<ULONGLONG>(client.boundMs)) << where;
    EXPECT_LE(r.body.size(), std::min(mode.maxBody, kMaxPageBytes)) << where;
    if (mode.bodyBytes) {
      EXPECT_EQ(r.body.find_first_not_of(mode.bodyBytes), Bytes::npos) << where;
    }
    if (mode.failure) EXPECT_TRUE(failed(client, r)) << where;
  }
  // Every 200 MiB cell holds at most one page at a time, with a copy or two while it is
  // turned into text.
  const std::size_t peak = peakPrivateBytes();
  std::printf("peak private bytes: %zu MiB\n", peak >> 20);
  EXPECT_LE(peak, std::size(kClients) * 4 * kMaxPageBytes + (256u << 20));
}

}  // namespace
}  // namespace varnock
