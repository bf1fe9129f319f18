// Start-up and idle figures of the real Varnock.exe, printed, not judged:
//  - from process start to the launcher's picture on the screen, beside a bare borderless window
//    of the same size made by a minimal program: pairs taken in turns, each pair with its ratio
//    and the load as it began, then min/median/max; and to the launcher as it stays (skinned), a
//    moment that a window first shown in the system's own look reaches only later;
//  - unless told not to, processor time of the idle launcher (notice scrolling, busy indicator
//    turning) and of the idle toolbar (online count every 3 seconds) over 30 seconds each.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "forms/launcher_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"

using namespace varnock;
using namespace varnock::e2e;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kBackground = RGB(24, 64, 120);  // top rows of both windows

double nowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct StartTimes {
  double painted = -1;  // the window's first picture
  double skinned = -1;  // the launcher as it stays: its 进入 button wears the skin's face
};

// Milliseconds from the start of `exe` until the screen's centre-top of a 229 x 385 window shows
// the background colour and, when asked, until the launcher's 进入 shows the skin's blue face
// (the system's own face is grey); -1 on timeout.
StartTimes timeToPainted(const std::wstring& exe, bool untilSkinned) {
  const int left = (GetSystemMetrics(SM_CXSCREEN) - 229) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - 385) / 2;
  const ui::ControlRow* enter = nullptr;
  for (const ui::ControlRow& row : forms::launcherForm().controls) {
    if (row.name == "按钮_进入") enter = &row;
  }
  const int faceX = left + enter->left + 6;
  const int faceY = top + enter->top + enter->height / 2;
  StartTimes times;
  const double start = nowMs();
  RunningProgram program(exe);
  if (!program.started()) return times;
  HDC screen = GetDC(nullptr);
  while (nowMs() - start < 30000) {
    if (times.painted < 0 && GetPixel(screen, left + 200, top + 1) == kBackground) {
      times.painted = nowMs() - start;
    }
    const COLORREF face = GetPixel(screen, faceX, faceY);
    if (untilSkinned && times.skinned < 0 && GetBValue(face) > GetRValue(face) + 40) {
      times.skinned = nowMs() - start;
    }
    if (times.painted >= 0 && (!untilSkinned || times.skinned >= 0)) break;
    Sleep(2);
  }
  ReleaseDC(nullptr, screen);
  return times;
}

void printSpread(const char* what, std::vector<double> values, const char* format) {
  std::sort(values.begin(), values.end());
  std::printf("%s: min ", what);
  std::printf(format, values.front());
  std::printf(" median ");
  std::printf(format, values[values.size() / 2]);
  std::printf(" max ");
  std::printf(format, values.back());
  std::printf("\n");
}

// The host's 1-minute load average, as text.
std::string loadAverage() {
  const std::string all = readFileBytes(L"Z:\\proc\\loadavg");
  return all.substr(0, all.find(' '));
}

// Wine reports no processor times of other processes: they are read from the host's /proc.
// The host process of the program is the one running Varnock.exe in this wine prefix.
std::wstring hostProcessOfProgram() {
  wchar_t prefix[1024] = {};
  GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024);
  const std::string wanted = "WINEPREFIX=" + fromWide(prefix) + std::string(1, '\0');
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(L"Z:\\proc", error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    // The program itself, not a process that names it among its arguments (like this one).
    const std::string command = readFileBytes((entry.path() / L"cmdline").wstring());
    const std::string program = command.substr(0, command.find('\0'));
    const std::string suffix = "Varnock.exe";
    if (program.size() < suffix.size() ||
        program.compare(program.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    if (readFileBytes((entry.path() / L"environ").wstring()).find(wanted) == std::string::npos) {
      continue;
    }
    return entry.path().wstring();
  }
  return {};
}

// User and system time of a host process in milliseconds (clock ticks of 10 ms).
double processorMs(const std::wstring& hostProcess) {
  const std::string stat = readFileBytes(hostProcess + L"\\stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // After the command's closing parenthesis: field 3 (state) onwards; utime and stime are 14, 15.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double utime = 0;
  double stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) * 10.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: launch_benchmark VARNOCK_EXE BARE_EXE SERVICE PORT WORK_DIR [PAIRS "
                 "[idle|noidle]] (host paths for SERVICE and WORK_DIR)\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring varnock = argv[1];
  const std::wstring bare = argv[2];
  const std::string service = fromWide(argv[3]);
  const int port = _wtoi(argv[4]);
  const std::string work = fromWide(argv[5]);
  const int pairs = argc > 6 ? std::max(1, _wtoi(argv[6])) : 7;
  const bool idle = argc <= 7 || std::wstring(argv[7]) != L"noidle";

  // The home page offers 1.2 with notes: after "否" the busy indicator turns.
  const fs::path content = fs::path(windowsPath(work)) / L"content";
  fs::create_directories(content / L"test");
  writeFileBytes((content / L"index.html").wstring(),
                 "<p>#1.2#</p><p>！http://127.0.0.1:9/！</p><p>￥新版本说明￥</p>"
                 "<p>*欢迎使用 Varnock 造价工具箱，图集每周更新*</p>");
  ServiceProcess server(service, port, work + "/content", work + "/service.log");
  if (!server.serving()) {
    std::fprintf(stderr, "launch_benchmark: the service did not start\n");
    return 1;
  }

  // A first start of each, not counted: it fills the system's file cache for both.
  (void)timeToPainted(bare, false);
  (void)timeToPainted(varnock, true);
  std::vector<double> launcher, plain, ratio, skinned, skinnedRatio;
  for (int i = 0; i < pairs; ++i) {
    const std::string load = loadAverage();
    // Which side goes first alternates, so that neither always follows the other's ending.
    const bool bareFirst = i % 2 == 0;
    const StartTimes first = timeToPainted(bareFirst ? bare : varnock, !bareFirst);
    const StartTimes second = timeToPainted(bareFirst ? varnock : bare, bareFirst);
    const double b = (bareFirst ? first : second).painted;
    const StartTimes v = bareFirst ? second : first;
    // Each launcher run leaves its prompt: the programs end with their RunningProgram.
    if (b <= 0 || v.painted <= 0 || v.skinned <= 0) {
      std::fprintf(stderr, "launch_benchmark: a window did not appear within 30 s\n");
      return 1;
    }
    plain.push_back(b);
    launcher.push_back(v.painted);
    ratio.push_back(v.painted / b);
    skinned.push_back(v.skinned);
    skinnedRatio.push_back(v.skinned / b);
    std::printf(
        "pair %d (load %s): launcher %.0f ms (skinned %.0f ms), bare borderless window %.0f ms, "
        "ratio %.2f (skinned %.2f)\n",
        i + 1, load.c_str(), v.painted, v.skinned, b, v.painted / b, v.skinned / b);
  }
  printSpread("start to painted, launcher, ms", launcher, "%.0f");
  printSpread("start to painted, bare borderless window, ms", plain, "%.0f");
  printSpread("start to painted, launcher / bare", ratio, "%.2f");
  printSpread("start to skinned, launcher, ms", skinned, "%.0f");
  printSpread("start to skinned, launcher / bare", skinnedRatio, "%.2f");
  if (!idle) return 0;

  RunningProgram program(varnock);
  HWND window = program.waitForWindow("LauncherWindow", 30000);
  HWND prompt = waitForMessageBox(program.id(), L"新版本：1.2", 30000);
  if (!window || !prompt) {
    std::fprintf(stderr, "launch_benchmark: no launcher or no prompt\n");
    return 1;
  }
  pressMessageBoxButton(prompt, IDNO);
  Sleep(2000);  // settle: the workers are done, the indicator and the notice run
  const std::wstring process = hostProcessOfProgram();
  if (process.empty()) {
    std::fprintf(stderr, "launch_benchmark: the program's host process is not found\n");
    return 1;
  }
  const int seconds = 30;
  double before = processorMs(process);
  double wall = nowMs();
  Sleep(seconds * 1000);
  double used = processorMs(process) - before;
  wall = nowMs() - wall;
  std::printf(
      "idle launcher (notice scrolling, busy indicator turning): %.0f ms processor in %.0f s "
      "= %.2f %% of one core\n",
      used, wall / 1000, 100.0 * used / wall);

  const std::string missed = clickControl(findControl(window, forms::launcherForm(), "按钮_进入"));
  if (!missed.empty()) {
    std::fprintf(stderr, "launch_benchmark: the launcher's enter button was not clicked: %s\n",
                 missed.c_str());
    return 1;
  }
  if (!program.waitForWindow("ToolbarWindow", 30000)) {
    std::fprintf(stderr, "launch_benchmark: no toolbar\n");
    return 1;
  }
  moveMouse(5, 1000);
  Sleep(2000);
  before = processorMs(process);
  wall = nowMs();
  Sleep(seconds * 1000);
  used = processorMs(process) - before;
  wall = nowMs() - wall;
  std::printf(
      "idle toolbar (online count every 3 s): %.0f ms processor in %.0f s = %.2f %% of one "
      "core\n",
      used, wall / 1000, 100.0 * used / wall);
  return 0;
}
