/*
 * Measures a process from outside and decides whether its resource use keeps climbing.
 * sampleCounters takes two readings of each resource: the figure the system API reports, and a
 * count made by walking tables, windows or memory regions. formatSample turns one such sample into
 * a log line. printTrends takes the whole series, settles on one of the two readings for each row
 * of kCounters, and passes it to fitTrend. A failed API reading shows up as 0 and a failed outside
 * reading as -1, and the choice between them rests on that difference.
 */
#include "tests/soak/soak_counters.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/soak/soak_trend.h"

namespace varnock::soak {
namespace {

// ---- the GDI handle table -----------------------------------------------------------------
// Each process's GDI objects are entries of a table that its PEB points to; an entry whose type
// byte is not 0 is a live object. Wine keeps this table as Windows does, while its
// GetGuiResources reports nothing.
constexpr std::size_t kPebGdiTableOffset = 0xF8;  // 64-bit PEB
constexpr std::size_t kGdiEntrySize = 24;
constexpr std::size_t kGdiTypeOffset = 14;
constexpr std::size_t kGdiTableEntries = 0x10000;

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
using QuerySystem = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

// Looks the function up at run time and gives null when ntdll has no such export, so callers test
// the result before using it. Nothing checks F against the real function, so its signature must
// match exactly.
template <typename F>
F ntdll(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Follows two pointers inside the target: its PEB address, then the table address stored there.
// Both are valid only in that process, hence ReadProcessMemory. The handle needs query and VM read
// rights; a failed step gives -1, not 0.
long long countGdiTable(HANDLE process) {
  static const auto query = ntdll<QueryProcess>("NtQueryInformationProcess");
  if (!query) return -1;
  PROCESS_BASIC_INFORMATION basic{};
  if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
  ULONG_PTR table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process,
                         reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset,
                         &table, sizeof table, &read) ||
      !table)
    return -1;
  // 65536 entries of 24 bytes make 1,572,864 bytes, copied in one call so that the scan below runs
  // on a local snapshot.
  std::vector<unsigned char> entries(kGdiTableEntries * kGdiEntrySize);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size(), &read))
    return -1;
  long long live = 0;
  for (std::size_t at = 0; at + kGdiEntrySize <= read; at += kGdiEntrySize)
    live += entries[at + kGdiTypeOffset] != 0;
  return live;
}

// The table reading is trusted only when it sees this process make and free objects.
bool gdiTableReadingWorks() {
  // Runs once, on this process and not on the sampled one, and the answer holds for the rest of
  // the run. With 12 objects before, the table must show exactly 52 with the brushes alive and 12
  // after their deletion. The match is exact, so GDI work on another thread here during the check
  // would turn the reading off.
  static const bool works = [] {
    const long long before = countGdiTable(GetCurrentProcess());
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 40; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    const long long during = countGdiTable(GetCurrentProcess());
    for (HBRUSH brush : brushes) DeleteObject(brush);
    const long long after = countGdiTable(GetCurrentProcess());
    return before >= 0 && during == before + 40 && after == before;
  }();
  return works;
}

// ---- windows --------------------------------------------------------------------------------
struct WindowCount {
  DWORD process;
  long long count = 0;
};

BOOL CALLBACK countChild(HWND, LPARAM parameter) {
  ++reinterpret_cast<WindowCount*>(parameter)->count;
  return TRUE;
}

// Children are counted only below a window the process owns. owner starts at 0, so a window that
// has vanished in the meantime matches no real process and is skipped.
void countWindowAndChildren(HWND hwnd, WindowCount& c) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != c.process) return;
  ++c.count;
  EnumChildWindows(hwnd, countChild, reinterpret_cast<LPARAM>(&c));
}

BOOL CALLBACK countTopLevel(HWND hwnd, LPARAM parameter) {
  countWindowAndChildren(hwnd, *reinterpret_cast<WindowCount*>(parameter));
  return TRUE;
}

// Gives 0 for a process without windows and never -1, so this outside reading counts as usable in
// every sample it fills.
long long countWindows(DWORD processId) {
  WindowCount c{processId};
  EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&c));
  // EnumWindows leaves out message-only windows. They are walked as children of HWND_MESSAGE, each
  // search continuing after the window found last.
  for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
       hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr))
    countWindowAndChildren(hwnd, c);
  return c.count;
}

// ---- the system's handle list -------------------------------------------------------------
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// Laid over the raw bytes the system call returns, so the order and size of the fields must stay
// as they are, including those never read here.
struct HandleEntry {
  PVOID object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG access;
  USHORT backTrace;
  USHORT type;
  ULONG attributes;
  ULONG reserved;
};
// entries is declared with one element but runs on for count elements into the rest of the buffer.
struct HandleList {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

long long countSystemHandles(DWORD processId) {
  static const auto query = ntdll<QuerySystem>("NtQuerySystemInformation");
  if (!query) return -1;
  std::vector<unsigned char> buffer(1 << 20);
  for (int attempt = 0; attempt < 6; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = query(kSystemExtendedHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      // The list covers the whole system and can grow between two calls, so 64 KiB is added to the
      // size asked for. From 1,048,576 bytes with 3,000,000 needed, the next try uses 3,065,536.
      // Doubling makes progress even if needed stays 0. After six tries that are too short the
      // result is -1.
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 65536));
      continue;
    }
    if (status != 0) return -1;
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    long long mine = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i) mine += list->entries[i].processId == processId;
    return mine;
  }
  return -1;
}

// ---- private memory -----------------------------------------------------------------------
long long countPrivateCommit(HANDLE process) {
  long long total = 0;
  const char* at = nullptr;
  MEMORY_BASIC_INFORMATION region{};
  int regions = 0;
  // Each step starts where the last region ended: base 0x10000 with size 0x3000 leads to 0x13000.
  // The call returns something other than the full size past the last region, which ends the walk.
  while (VirtualQueryEx(process, at, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      total += static_cast<long long>(region.RegionSize);
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // Stops if the address fails to advance, as on wrap-around, and caps the number of regions so
    // that the walk must end.
    if (next <= at || ++regions > 1000000) break;
    at = next;
  }
  // No region at all means the first query failed, which must not pass for a process with 0 bytes
  // committed.
  return regions > 0 ? total : -1;
}

// ---- the counters the verdict uses -------------------------------------------------------
struct Counter {
  const char* name;
  // In the counter's raw unit, before scale is applied: for memory 8 << 20 is 8,388,608 bytes,
  // although the table prints KiB.
  double minRise;  // the least rise over a run that counts as growth
  double scale;    // for printing
  // Windows's own figure, then the one read from outside.
  std::function<long long(const CounterSample&)> own;
  const char* ownSource;
  std::function<long long(const CounterSample&)> outside;
  const char* outsideSource;
};

const Counter kCounters[] = {
    {"GDI objects", 4, 1, [](const CounterSample& s) { return s.guiGdi; },
     "GetGuiResources(GR_GDIOBJECTS)", [](const CounterSample& s) { return s.gdiTable; },
     "live entries of its GDI handle table"},
    {"USER objects", 4, 1, [](const CounterSample& s) { return s.guiUser; },
     "GetGuiResources(GR_USEROBJECTS)", [](const CounterSample& s) { return s.windows; },
     "its windows (other USER objects: not counted)"},
    {"handles", 5, 1, [](const CounterSample& s) { return s.handles; }, "GetProcessHandleCount",
     [](const CounterSample& s) { return s.systemHandles; },
     "its entries in the system handle list"},
    {"private KiB", 8 << 20, 1.0 / 1024, [](const CounterSample& s) { return s.privateUsage; },
     "PrivateUsage", [](const CounterSample& s) { return s.privateCommit; },
     "committed private regions (VirtualQueryEx)"},
};

}  // namespace

// process and processId must name the same process, since some readings take the handle and others
// the id. seconds and cycles stay 0 for the caller to fill in. A reading that fails leaves its
// field at the default.
CounterSample sampleCounters(HANDLE process, DWORD processId) {
  CounterSample s;
  s.guiGdi = GetGuiResources(process, GR_GDIOBJECTS);
  s.guiUser = GetGuiResources(process, GR_USEROBJECTS);
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles)) s.handles = handles;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory))
    s.privateUsage = static_cast<long long>(memory.PrivateUsage);
  // Without a passed self-check gdiTable stays -1, which keeps printTrends from using the table.
  if (gdiTableReadingWorks()) s.gdiTable = countGdiTable(process);
  s.windows = countWindows(processId);
  s.systemHandles = countSystemHandles(processId);
  s.privateCommit = countPrivateCommit(process);
  return s;
}

std::string formatSample(const CounterSample& s) {
  char line[384];
  // An unread privateCommit is passed on as -1 because integer division would turn -1 / 1024 into
  // 0, which looks like a real reading.
  std::snprintf(line, sizeof line,
                "sample t=%6.0fs cycles=%4d | gui gdi %5lld user %5lld | handles %5lld | "
                "private %8lld KiB | gdi table %5lld | windows %5lld | system handles %5lld | "
                "private commit %8lld KiB",
                s.seconds, s.cycles, s.guiGdi, s.guiUser, s.handles, s.privateUsage / 1024,
                s.gdiTable, s.windows, s.systemHandles,
                s.privateCommit < 0 ? -1 : s.privateCommit / 1024);
  return line;
}

// With no samples both sources count as unusable, so each row prints as not readable, the empty
// series is never touched and the result is false. A counter that cannot be read does not count as
// growth.
bool printTrends(const std::vector<CounterSample>& samples) {
  bool grows = false;
  std::printf("\n%-14s %-46s %10s %10s %10s %12s %8s  %s\n", "counter", "source", "first", "last",
              "max", "slope/hour", "t", "verdict");
  for (const Counter& counter : kCounters) {
    // Windows's own figure when it gives one, else the outside reading.
    bool ownWorks = !samples.empty();
    bool outsideWorks = !samples.empty();
    for (const CounterSample& s : samples) {
      // One bad sample rules a source out for the whole run, since switching sources midway would
      // put a false step into the series. API figures of 20, 0, 20 are dropped in favour of
      // outside figures of 18, 18, 18. Here 0 means no answer, while for the outside count 0 is a
      // valid reading.
      ownWorks = ownWorks && counter.own(s) > 0;
      outsideWorks = outsideWorks && counter.outside(s) >= 0;
    }
    if (!ownWorks && !outsideWorks) {
      std::printf("%-14s %-46s  not readable here (0 from %s)\n", counter.name, "-",
                  counter.ownSource);
      continue;
    }
    const auto& value = ownWorks ? counter.own : counter.outside;
    std::vector<Sample> series;
    double maximum = 0;
    for (const CounterSample& s : samples) {
      const double v = static_cast<double>(value(s));
      series.push_back({s.seconds, v});
      maximum = std::max(maximum, v);
    }
    // The fit works on unscaled values, in the same unit as minRise; scale is applied only when
    // the row is printed.
    const Trend trend = fitTrend(series, counter.minRise);
    // Once set, the flag stays set, so later counters that are steady cannot hide an earlier one
    // that grows.
    grows = grows || trend.steadyGrowth;
    std::printf("%-14s %-46s %10.0f %10.0f %10.0f %12.1f %8.1f  %s\n", counter.name,
                ownWorks ? counter.ownSource : counter.outsideSource,
                series.front().value * counter.scale, series.back().value * counter.scale,
                maximum * counter.scale, trend.slopePerHour * counter.scale,
                std::isinf(trend.tStatistic) ? 999.9 : trend.tStatistic,
                trend.steadyGrowth ? "GROWS STEADILY" : "ok");
  }
  std::fflush(stdout);
  return grows;
}

}  // namespace varnock::soak
