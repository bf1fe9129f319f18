// Runs the real Varnock.exe for a number of minutes with its service up, drives it the way a long
// working day does, and samples the process's object counts and memory every 30 seconds:
//   - the toolbar polls the online count by itself (every 3 s) once the launcher let us in;
//   - every tool window of the toolbar's menu and the acknowledgements window (silent: see
//     makeContent) is opened and closed in a cycle, and in the pick box a value is picked with F1
//     from another program;
//   - the service is stopped and started again every few minutes (the toolbar's online count
//     shows the failure, then a count again).
// Samples are taken between two windows, when none of them is open, so they compare like with
// like. At the end it prints the samples and the least-squares slope per hour of each counter.
//
//   soak_driver MINUTES [SERVICE_RESTART_MINUTES] [WARM_UP_CYCLES]
//
// Exit code: 0 no counter grows steadily, 1 one does, 2 the program could not be driven.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/pick_box_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"
#include "tests/soak/soak_counters.h"
#include "tests/soak/soak_trend.h"

namespace varnock::soak {
namespace {

using e2e::RunningProgram;
using e2e::ServiceProcess;

constexpr DWORD kSampleEveryMs = 30000;
constexpr DWORD kWindowDeadlineMs = 10000;

// Unwinds to main, so that the service and the program are stopped on the way.
struct DrivingFailed {
  std::string why;
};
[[noreturn]] void giveUp(const std::string& why) { throw DrivingFailed{why}; }

HWND requireControl(HWND top, const ui::Form& form, const char* name) {
  HWND control = e2e::findControl(top, form, name);
  if (!control) giveUp(std::string("no control ") + name + " in " + form.window.key);
  return control;
}

// The group and item of a menu entry, found by its text in the toolbar's form.
POINT menuEntry(std::string_view entry) {
  const ui::Form& form = forms::toolbarForm();
  const int row = form.rowIndex(forms::kToolbarMenu);
  if (row >= 0) {
    const auto& groups = form.controls[static_cast<std::size_t>(row)].style.groups;
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (std::size_t i = 0; i < groups[g].items.size(); ++i)
        if (groups[g].items[i] == entry) return {static_cast<LONG>(g), static_cast<LONG>(i)};
  }
  giveUp("no menu entry " + std::string(entry));
}

struct ToolWindow {
  const char* menuEntry;  // empty: the acknowledgements window, opened from the tips page
  const char* formKey;
};

const ToolWindow kWindows[] = {
    {"痕迹提取", "MarkTransferWindow"}, {"悬浮编辑框", "NotepadWindow"},
    {"悬浮拾取框", "PickBoxWindow"},    {"图集下载器", "AtlasDownloaderWindow"},
    {"大写转换", "AmountWindow"},       {"自定义计算式", "FormulaWindow"},
    {"待添加", "PendingWindow"},        {"", "ThanksWindow"},
};

class Soak {
 public:
  Soak(double minutes, double restartMinutes, int warmUpCycles)
      : runMs_(static_cast<ULONGLONG>(minutes * 60000)),
        restartMs_(static_cast<ULONGLONG>(restartMinutes * 60000)),
        warmUpCycles_(warmUpCycles) {}

  int run() {
    start();
    for (int cycle = 0; cycle < warmUpCycles_; ++cycle) runCycle(false);
    const ULONGLONG begin = GetTickCount64();
    lastRestart_ = begin;
    takeSample(begin);
    while (GetTickCount64() - begin < runMs_) runCycle(true);
    takeSample(begin);
    return report();
  }

 private:
  void start() {
    const std::string work = SOAK_WORK_DIR;
    std::filesystem::create_directories(e2e::windowsPath(work));
    folder_ =
        e2e::makeProgramFolder(e2e::windowsPath(work + "/program"), e2e::windowsPath(VARNOCK_EXE),
                               e2e::windowsPath(RELEASE_ASSETS));
    e2e::moveMouse(5, 900);
    makeContent();
    startService();
    program_ = std::make_unique<RunningProgram>(folder_.exe());
    if (!program_->started()) giveUp("Varnock.exe did not start");
    toolbar_ = e2e::enterToolbar(*program_);
    if (!toolbar_)
      giveUp("the launcher did not let us into the toolbar" + e2e::noConnectionNote(*program_));
    process_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE,
                           program_->id());
    if (!process_) giveUp("cannot open the program's process for sampling");
    menu_ = requireControl(toolbar_, forms::toolbarForm(), "卷帘式菜单1");
    onlineCount_ = requireControl(toolbar_, forms::toolbarForm(), "透明标签4");
    menuPage_ = requireControl(toolbar_, forms::toolbarForm(), "按钮2");
    tipsPage_ = requireControl(toolbar_, forms::toolbarForm(), "按钮5");
    thanks_ = requireControl(toolbar_, forms::toolbarForm(), "按钮1");
    // The placement worker moves the toolbar to the top right; clicks wait for that.
    if (!e2e::waitUntil(
            [&] {
              const RECT r = e2e::screenRect(toolbar_);
              return r.left == GetSystemMetrics(SM_CXSCREEN) - 300 && r.top == 1;
            },
            kWindowDeadlineMs))
      giveUp("the toolbar did not reach its place");
    if (!e2e::waitUntil([&] { return showsACount(); }, 20000))
      giveUp("the toolbar shows no online count: " + e2e::text(onlineCount_));
  }

  // The sample content without its music. Wine's media player leaves about 70 handles open
  // for every file it opens and closes (registry keys of its DirectShow device enumeration and
  // an event), in any program, which would drown the program's own counts; without the music
  // the acknowledgements window opens silent, its fetch of the music failing.
  void makeContent() {
    namespace fs = std::filesystem;
    content_ = std::string(SOAK_WORK_DIR) + "/content";
    std::error_code ignored;
    fs::remove_all(e2e::windowsPath(content_), ignored);
    fs::copy(e2e::windowsPath(SAMPLE_CONTENT), e2e::windowsPath(content_),
             fs::copy_options::recursive);
    fs::remove(e2e::windowsPath(content_ + "/" + SAMPLE_MUSIC));
  }

  void startService() {
    const std::string log =
        std::string(SOAK_WORK_DIR) + "/service-" + std::to_string(++serviceRuns_) + ".log";
    service_.reset();
    service_ = std::make_unique<ServiceProcess>(SERVICE_PROGRAM, SERVICE_PORT, content_, log);
    if (!service_->serving()) giveUp("the service did not start");
  }

  // "当线" is what the toolbar shows while the count cannot be read.
  bool showsFailure() const { return e2e::text(onlineCount_) == "当线"; }
  bool showsACount() const {
    const std::string label = e2e::text(onlineCount_);
    return label.rfind("当", 0) == 0 && label != "当线";
  }

  void checkAlive() {
    if (program_->waitForExit(0) != STILL_ACTIVE) giveUp("Varnock.exe ended");
  }

  // Opens a window from the menu or the tips page. Under wine a click can reach a window a
  // moment before it takes clicks; the window's appearance is what tells, so a click that
  // opened nothing is repeated.
  HWND open(const ToolWindow& window) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (*window.menuEntry) {
        SendMessageW(menuPage_, BM_CLICK, 0, 0);
        const POINT entry = menuEntry(window.menuEntry);
        e2e::chooseRollMenuItem(menu_, entry.x, entry.y);
      } else {
        SendMessageW(tipsPage_, BM_CLICK, 0, 0);
        SendMessageW(thanks_, BM_CLICK, 0, 0);
      }
      if (HWND opened = program_->waitForWindow(window.formKey, kWindowDeadlineMs / 2))
        return opened;
      checkAlive();
    }
    giveUp(std::string("the ") + window.formKey + " did not open");
  }

  // A window that asks before it closes ("是否关闭？") gets its OK.
  void close(HWND top, const ToolWindow& window) {
    PostMessageW(top, WM_CLOSE, 0, 0);
    const auto closed = [&] { return program_->countWindows(window.formKey) == 0; };
    HWND question = nullptr;
    e2e::waitUntil(
        [&] { return closed() || (question = e2e::findMessageBox(program_->id(), L"提示：")); },
        kWindowDeadlineMs);
    if (question) e2e::pressMessageBoxButton(question, IDOK);
    if (!e2e::waitUntil(closed, kWindowDeadlineMs))
      giveUp(std::string("the ") + window.formKey + " did not close");
  }

  // Another program holds a number selected and presses F1; the pick box appends its value.
  void pick(HWND pickBox) {
    HWND expression = requireControl(pickBox, forms::pickBoxForm(), "编辑框1");
    const std::string before = e2e::text(expression);
    std::wstring commandLine = L"\"" + e2e::windowsPath(KEY_SENDER_EXE) + L"\" 2500 1500 1";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION sender{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &sender))
      giveUp("the key sender did not start");
    CloseHandle(sender.hThread);
    const bool picked =
        e2e::waitUntil([&] { return e2e::text(expression) != before; }, kWindowDeadlineMs);
    if (WaitForSingleObject(sender.hProcess, 20000) != WAIT_OBJECT_0)
      TerminateProcess(sender.hProcess, 1);
    CloseHandle(sender.hProcess);
    if (picked)
      ++picks_;
    else
      ++missedPicks_;
  }

  void restartService() {
    service_->stop();
    if (!e2e::waitUntil([&] { return showsFailure(); }, 20000))
      giveUp("the toolbar did not show the lost count: " + e2e::text(onlineCount_));
    startService();
    if (!e2e::waitUntil([&] { return showsACount(); }, 20000))
      giveUp("the toolbar did not show a count again: " + e2e::text(onlineCount_));
    ++restarts_;
  }

  void runCycle(bool measured) {
    for (const ToolWindow& window : kWindows) {
      HWND top = open(window);
      if (std::string_view(window.formKey) == "PickBoxWindow") pick(top);
      close(top, window);
      checkAlive();
      if (!measured) continue;
      const ULONGLONG now = GetTickCount64();
      if (restartMs_ > 0 && now - lastRestart_ >= restartMs_) {
        restartService();
        lastRestart_ = GetTickCount64();
      }
      if (now - lastSampleAt_ >= kSampleEveryMs) takeSample(beginOf_);
    }
    ++cycles_;
  }

  void takeSample(ULONGLONG begin) {
    if (samples_.empty()) beginOf_ = begin;
    lastSampleAt_ = GetTickCount64();
    CounterSample s = sampleCounters(process_, program_->id());
    s.seconds = static_cast<double>(lastSampleAt_ - beginOf_) / 1000.0;
    s.cycles = cycles_;
    samples_.push_back(s);
    std::printf("%s\n", formatSample(s).c_str());
    std::fflush(stdout);
  }

  int report() {
    std::printf("\n%d cycles measured (%d before), %d picks (%d missed), %d service restarts\n",
                cycles_ - warmUpCycles_, warmUpCycles_, picks_, missedPicks_, restarts_);
    const bool grows = printTrends(samples_);
    if (missedPicks_ > 0 && picks_ == 0) giveUp("no pick reached the pick box");
    return grows ? 1 : 0;
  }

  ULONGLONG runMs_;
  ULONGLONG restartMs_;
  int warmUpCycles_;
  e2e::ProgramFolder folder_;
  std::string content_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<RunningProgram> program_;
  HANDLE process_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND menu_ = nullptr;
  HWND onlineCount_ = nullptr;
  HWND menuPage_ = nullptr;
  HWND tipsPage_ = nullptr;
  HWND thanks_ = nullptr;
  ULONGLONG beginOf_ = 0;
  ULONGLONG lastSampleAt_ = 0;
  ULONGLONG lastRestart_ = 0;
  std::vector<CounterSample> samples_;
  int cycles_ = 0;
  int serviceRuns_ = 0;
  int picks_ = 0;
  int missedPicks_ = 0;
  int restarts_ = 0;
};

}  // namespace
}  // namespace varnock::soak

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: soak_driver MINUTES [SERVICE_RESTART_MINUTES] [WARM_UP_CYCLES]\n");
    return 2;
  }
  const double minutes = std::atof(argv[1]);
  const double restart = argc > 2 ? std::atof(argv[2]) : 3.0;
  const int warmUp = argc > 3 ? std::atoi(argv[3]) : 2;
  try {
    varnock::soak::Soak soak(minutes, restart, warmUp);
    return soak.run();
  } catch (const varnock::soak::DrivingFailed& failure) {
    std::printf("SOAK: cannot drive the program: %s\n", failure.why.c_str());
    return 2;
  }
}
