// Download throughput over loopback, side by side in one run under wine: the atlas downloader
// window of the real Varnock.exe against a bare WinInet loop that reads the same file into a
// file in the downloader's 10240-byte blocks. The two run in turns (bare, window, bare, window,
// ...), so that a change in the machine's load falls on both sides of a pair alike; each pair's
// figures and ratio are printed, then the min/median/max. One bare loop in 64 KiB blocks first
// warms the site's file and is printed for reference.
// Run by scripts/bench-atlas.sh, which starts the demo site with a large atlas:
//   atlas_download_benchmark.exe [PAIRS]
#include <windows.h>
#include <commctrl.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/atlas_downloader_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"
#include "varnock/settings.h"

namespace fs = std::filesystem;
using namespace varnock;
using namespace varnock::e2e;

namespace {

const char kAtlasPath[] = "/files/16G101-3.pdf";
constexpr int kDefaultPairs = 5;
constexpr DWORD kDownloadLimitMs = 600000;

double nowSeconds() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::int64_t sizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

// The host's load averages over 1, 5 and 15 minutes (wine shows the host's /proc on Z:).
std::string hostLoad() {
  std::ifstream file("Z:\\proc\\loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return file ? one + " " + five + " " + fifteen : "unknown";
}

struct Figure {
  std::int64_t bytes = 0;
  double seconds = 0;
  double mbPerSecond() const { return seconds > 0 ? bytes / seconds / (1024.0 * 1024.0) : 0; }
};

// A GET of the atlas read in blocks of `block` bytes and written to `target`; no bytes when a
// step failed.
Figure bareLoop(DWORD block, const fs::path& target) {
  Figure figure;
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return figure;
  const std::string url = std::string(settings::kAtlasSiteBaseUrl) + kAtlasPath;
  const double start = nowSeconds();
  HINTERNET request = InternetOpenUrlA(session, url.c_str(), nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  bool sound = request && file != INVALID_HANDLE_VALUE;
  std::vector<char> buffer(block);
  std::int64_t bytes = 0;
  DWORD read = 0;
  while (sound && (sound = InternetReadFile(request, buffer.data(), block, &read)) && read > 0) {
    DWORD written = 0;
    sound = WriteFile(file, buffer.data(), read, &written, nullptr) && written == read;
    bytes += read;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  const double end = nowSeconds();
  if (request) InternetCloseHandle(request);
  InternetCloseHandle(session);
  if (sound) figure = {bytes, end - start};
  return figure;
}

// The program on its toolbar with its atlas downloader window open on the search results.
class ProgramWindow {
 public:
  // Empty when the window stands with the atlas's one row, else what did not come.
  std::string open(const fs::path& workDir) {
    folder_ = makeProgramFolder((workDir / L"program").wstring(), windowsPath(VARNOCK_EXE),
                                windowsPath(RELEASE_ASSETS));
    const std::string started = session_.start(folder_);
    if (!started.empty()) return started;
    // A toolbar that has just moved takes a moment before real clicks find it: choose again.
    for (int attempt = 0; attempt < 10 && !window_; ++attempt) {
      chooseRollMenuItem(findControl(session_.toolbar, forms::toolbarForm(), "卷帘式菜单1"),
                         forms::kToolGroup, 3);
      window_ = session_.program->waitForWindow("AtlasDownloaderWindow", 1000);
    }
    if (!window_) return "the atlas downloader window did not open";
    HWND box = control("编辑框_搜索");
    HWND button = control("按钮_搜索");
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"16G101-3"));
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    if (!waitUntil([&] { return SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0) == 1; }, 15000)) {
      return "the search did not give the atlas's row";
    }
    return {};
  }

  // Double-clicks the row, as the user does, and times until the file is whole in TJ\ and the
  // window says so. No bytes when it did not end so.
  Figure download(std::int64_t expected) {
    Figure figure;
    if (!showSearchPage()) return figure;
    const RECT row = listViewRowRect(list(), session_.program->id(), 0);
    POINT at{row.left + 20, (row.top + row.bottom) / 2};
    ClientToScreen(list(), &at);
    const double start = nowSeconds();
    doubleClick(at.x, at.y);
    const bool whole = waitUntil([&] { return sizeOf(file()) == expected; }, kDownloadLimitMs);
    const double end = nowSeconds();
    // The outcome comes just after the file is renamed into place.
    if (!whole || !waitUntil([&] { return text(control("编辑框4")) == "100%" && listEnabled(); })) {
      return figure;
    }
    return {expected, end - start};
  }

  fs::path file() const { return fs::path(folder_.root) / L"TJ" / L"16G101-3.pdf"; }

 private:
  HWND control(const char* name) const {
    return findControl(window_, forms::atlasDownloaderForm(), name);
  }
  HWND list() const { return control("超级列表框_搜索"); }
  bool listEnabled() const { return IsWindowEnabled(list()) != 0; }

  // After a download the window shows its download page: the user clicks the title "搜索".
  bool showSearchPage() {
    HWND tab = control("选择夹1");
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 0) return true;
    const RECT r = screenRect(tab);
    click(r.left + 20, r.top + 10);
    return waitUntil([&] { return IsWindowVisible(list()) != 0; });
  }

  ProgramFolder folder_;
  ProgramOnToolbar session_;
  HWND window_ = nullptr;
};

struct Spread {
  double min, median, max;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {values.front(), median, values.back()};
}

void printSpread(const char* what, const std::vector<double>& values, const char* format) {
  const Spread s = spreadOf(values);
  std::printf("%-38s min ", what);
  std::printf(format, s.min);
  std::printf("  median ");
  std::printf(format, s.median);
  std::printf("  max ");
  std::printf(format, s.max);
  std::printf("\n");
}

int fail(const std::string& why) {
  std::printf("failed: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int pairs = argc > 1 ? std::atoi(argv[1]) : kDefaultPairs;
  if (pairs < 1) return fail("the number of pairs must be at least 1");
  const fs::path work = fs::path(windowsPath(BENCH_WORK_DIR));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  const fs::path bareFile = work / L"bare.pdf";

  std::printf("atlas download over loopback under wine (%s%s), %d pairs\n",
              settings::kAtlasSiteBaseUrl, kAtlasPath, pairs);
  const Figure reference = bareLoop(65536, bareFile);
  if (reference.bytes <= 0) return fail("the bare loop could not read the atlas");
  fs::remove(bareFile, ignored);
  std::printf("bare WinInet loop, 64 KiB blocks (reference): %.1f MB in %.2f s, %.1f MB/s\n",
              reference.bytes / (1024.0 * 1024.0), reference.seconds, reference.mbPerSecond());

  ProgramWindow program;
  const std::string opened = program.open(work);
  if (!opened.empty()) return fail(opened);

  std::vector<double> bareRates, windowRates, ratios;
  for (int pair = 1; pair <= pairs; ++pair) {
    const std::string load = hostLoad();
    const Figure bare = bareLoop(10240, bareFile);
    fs::remove(bareFile, ignored);
    if (bare.bytes != reference.bytes) return fail("the bare loop's download did not complete");
    const Figure window = program.download(reference.bytes);
    fs::remove(program.file(), ignored);
    if (window.bytes != reference.bytes) return fail("the window's download did not complete");
    const double ratio = window.mbPerSecond() / bare.mbPerSecond();
    std::printf(
        "pair %d (load %s): bare 10240-byte loop %.2f s %.1f MB/s, window %.2f s %.1f MB/s, "
        "ratio %.2fx\n",
        pair, load.c_str(), bare.seconds, bare.mbPerSecond(), window.seconds, window.mbPerSecond(),
        ratio);
    bareRates.push_back(bare.mbPerSecond());
    windowRates.push_back(window.mbPerSecond());
    ratios.push_back(ratio);
  }
  printSpread("bare 10240-byte loop, MB/s:", bareRates, "%.1f");
  printSpread("atlas downloader window, MB/s:", windowRates, "%.1f");
  printSpread("window / bare loop:", ratios, "%.2fx");
  std::printf("goal: at least 0.80x; load at the end %s\n", hostLoad().c_str());
  return 0;
}
