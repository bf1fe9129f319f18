// Download throughput over loopback, side by side in one run under wine: the atlas downloader
// window of the real Varnock.exe against two bare WinInet loops that read the same file into a
// file, one in the downloader's 10240-byte blocks and one in 64 KiB blocks for reference.
// Run by scripts/bench-atlas.sh, which starts the demo site with a large atlas.
#include <windows.h>
#include <commctrl.h>
#include <wininet.h>

#include <cstdio>
#include <filesystem>
#include <memory>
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

std::int64_t sizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

struct Figure {
  std::int64_t bytes = 0;
  double seconds = 0;
  double mbPerSecond() const { return seconds > 0 ? bytes / seconds / (1024.0 * 1024.0) : 0; }
};

double secondsSince(ULONGLONG startMs) { return (GetTickCount64() - startMs) / 1000.0; }

// A GET of the atlas read in blocks of `block` bytes and written to `target`.
Figure bareLoop(DWORD block, const fs::path& target) {
  Figure figure;
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  const std::string url = std::string(settings::kAtlasSiteBaseUrl) + kAtlasPath;
  const ULONGLONG start = GetTickCount64();
  HINTERNET request = InternetOpenUrlA(session, url.c_str(), nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<char> buffer(block);
  DWORD read = 0;
  while (request && InternetReadFile(request, buffer.data(), block, &read) && read > 0) {
    DWORD written = 0;
    WriteFile(file, buffer.data(), read, &written, nullptr);
    figure.bytes += read;
  }
  CloseHandle(file);
  figure.seconds = secondsSince(start);
  if (request) InternetCloseHandle(request);
  InternetCloseHandle(session);
  return figure;
}

// Search, double-click the one row, and time until the file is whole.
Figure throughTheWindow(const fs::path& workDir, std::int64_t expected) {
  Figure figure;
  const ProgramFolder folder = makeProgramFolder(
      (workDir / L"program").wstring(), windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
  // The program comes in through its launcher, which needs the service.
  const auto service = startSampleService(hostPath(folder.root) + ".service.log");
  if (!service->serving()) return figure;
  RunningProgram program(folder.exe());
  HWND toolbar = enterToolbar(program);
  if (!toolbar || !waitUntil([&] { return screenRect(toolbar).top == 1; })) return figure;
  // A toolbar that has just moved takes a moment before real clicks find it: choose again.
  HWND window = nullptr;
  for (int attempt = 0; attempt < 10 && !window; ++attempt) {
    chooseRollMenuItem(findControl(toolbar, forms::toolbarForm(), "卷帘式菜单1"), forms::kToolGroup,
                       3);
    window = program.waitForWindow("AtlasDownloaderWindow", 1000);
  }
  if (!window) return figure;
  const ui::Form& form = forms::atlasDownloaderForm();
  HWND box = findControl(window, form, "编辑框_搜索");
  HWND button = findControl(window, form, "按钮_搜索");
  HWND list = findControl(window, form, "超级列表框_搜索");
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"16G101-3"));
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  if (!waitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 15000)) {
    return figure;
  }
  // The first row sits below the header.
  RECT header{};
  GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
  const fs::path file = fs::path(folder.root) / L"TJ" / L"16G101-3.pdf";
  const ULONGLONG start = GetTickCount64();
  doubleClick(header.left + 20, header.bottom + 8);
  waitUntil([&] { return sizeOf(file) == expected; }, 600000);
  figure.seconds = secondsSince(start);
  figure.bytes = sizeOf(file);
  return figure;
}

void print(const char* what, const Figure& figure) {
  std::printf("%-44s %6.1f MB in %6.2f s  %6.1f MB/s\n", what, figure.bytes / (1024.0 * 1024.0),
              figure.seconds, figure.mbPerSecond());
}

}  // namespace

int main() {
  const fs::path work = fs::path(windowsPath(BENCH_WORK_DIR));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);

  const Figure bare = bareLoop(10240, work / L"bare-10240.pdf");
  const Figure wide = bareLoop(65536, work / L"bare-65536.pdf");
  const Figure window = throughTheWindow(work, bare.bytes);
  std::printf("atlas download over loopback under wine (%s%s)\n", settings::kAtlasSiteBaseUrl,
              kAtlasPath);
  print("bare WinInet loop, 10240-byte blocks", bare);
  print("bare WinInet loop, 64 KiB blocks (reference)", wide);
  print("atlas downloader window (Varnock.exe)", window);
  if (window.bytes != bare.bytes || bare.bytes <= 0) {
    std::printf("the window's download did not complete\n");
    return 1;
  }
  std::printf("window / bare 10240-byte loop: %.2fx (goal: at least 0.80x)\n",
              window.mbPerSecond() / bare.mbPerSecond());
  return 0;
}
