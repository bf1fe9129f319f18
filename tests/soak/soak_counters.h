// What the soak samples of another process: its GDI and USER object counts, its handle count
// and its private bytes, each as Windows reports it and, where wine reports nothing there, as
// the closest count that can be read from outside (named in the printed table).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace varnock::soak {

struct CounterSample {
  double seconds = 0;
  int cycles = 0;
  // As Windows reports them.
  long long guiGdi = 0;        // GetGuiResources(GR_GDIOBJECTS)
  long long guiUser = 0;       // GetGuiResources(GR_USEROBJECTS)
  long long handles = 0;       // GetProcessHandleCount
  long long privateUsage = 0;  // GetProcessMemoryInfo: PrivateUsage
  // Read from outside where those give nothing; -1 when they cannot be read either.
  long long gdiTable = -1;       // live entries of the process's GDI handle table (in its PEB)
  long long windows = -1;        // its windows: top-level, children and message-only
  long long systemHandles = -1;  // its entries in the system's handle list
  long long privateCommit = -1;  // committed private memory, region by region
};

[[nodiscard]] CounterSample sampleCounters(HANDLE process, DWORD processId);
[[nodiscard]] std::string formatSample(const CounterSample& sample);
// Prints the counters the verdict uses, with where each comes from, the slope per hour and the
// verdict of each; true when one grows steadily.
bool printTrends(const std::vector<CounterSample>& samples);

}  // namespace varnock::soak
