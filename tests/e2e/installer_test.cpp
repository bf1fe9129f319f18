// The installer of the tree's build, run under wine as a user runs it: a silent install for this
// user, the program it installed starting to its first window, an upgrade over an older version
// that still runs, uninstalls that take away what the installer put down and nothing of the
// user's, the program running or not, and the wizard clicked through while the program runs.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/installer_harness.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

// What a user adds after installing: an atlas downloaded into TJ\, a program put into exe\.
void addUsersFiles(const fs::path& folder) {
  std::ofstream(folder / L"TJ" / L"用户图集.pdf") << "atlas";
  std::ofstream(folder / L"exe" / L"我的程序.exe") << "program";
}
const std::set<std::wstring> kUsersFiles = {L"TJ\\用户图集.pdf", L"exe\\我的程序.exe"};

std::set<std::wstring> plus(std::set<std::wstring> a, const std::set<std::wstring>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

void expectNothingLeftButTheUsersFiles() {
  const fs::path folder = perUserFolder();
  EXPECT_EQ(filesUnder(folder), kUsersFiles);
  EXPECT_FALSE(fs::exists(folder / L"pz"));
  const Shortcuts shortcuts = userShortcuts();
  EXPECT_FALSE(fs::exists(shortcuts.menuFolder)) << shortcuts.menuFolder;
  EXPECT_FALSE(fs::exists(shortcuts.desktop)) << shortcuts.desktop;
  EXPECT_EQ(uninstallText(L"DisplayName"), L"(none)");
}

// The window is the one a click at its middle reaches, and its thread has handled what came
// before. (The harness's check that X shows a window in place compares the X window with the
// whole Win32 window, which for a window with a caption bar holds the caption as well.)
bool waitUntilUppermost(HWND window) {
  const RECT r = screenRect(window);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return waitUntil([&] { return GetAncestor(WindowFromPoint(middle), GA_ROOT) == window; },
                   10000) &&
         inputHandled(window);
}

// The installer's wizard, started as a user starts it and driven with the real mouse.
class Wizard {
 public:
  explicit Wizard(const std::string& installer) : process_(windowsPath(installer)) {}

  [[nodiscard]] bool started() const { return process_.started(); }
  DWORD waitForExit(DWORD milliseconds) { return process_.waitForExit(milliseconds); }

  // The wizard's window (the dialog with the Back, Next and Cancel buttons), shown in place.
  HWND window(DWORD milliseconds = 20000) {
    if (!window_) {
      waitUntil(
          [&] {
            window_ =
                dialogOfInstaller([](HWND dialog) { return GetDlgItem(dialog, 3) != nullptr; });
            return window_ != nullptr;
          },
          milliseconds);
      if (window_) waitUntilUppermost(window_);
    }
    return window_;
  }

  // Waits until the wizard's button `id` (1 next, 2 cancel) reads `label` and is enabled, then
  // clicks it; false when it does not come.
  bool press(int id, const char* label) {
    HWND button = window() ? GetDlgItem(window(), id) : nullptr;
    if (!button ||
        !waitUntil([&] { return text(button) == label && IsWindowEnabled(button); }, 30000)) {
      ADD_FAILURE() << "no button \"" << label << "\"; button " << id << " reads \""
                    << (button ? text(button) : "") << "\"";
      return false;
    }
    clickCentre(button);
    return true;
  }

  // A message box of the installer (a dialog with a text of its own), null when none comes.
  HWND waitForMessageBox(DWORD milliseconds = 20000) {
    HWND box = nullptr;
    waitUntil(
        [&] {
          box = dialogOfInstaller([](HWND dialog) { return !messageBoxText(dialog).empty(); });
          return box != nullptr;
        },
        milliseconds);
    if (box) waitUntilUppermost(box);
    return box;
  }

  // Past the first page and "安装" on the folder's page, up to the question whether to close the
  // running program: the question's box, null when it does not come.
  HWND installUntilAsked() {
    if (!started() || !window() || !press(IDOK, "下一步(&N) >") || !press(IDOK, "安装(&I)")) {
      return nullptr;
    }
    return waitForMessageBox();
  }

  // A control of the wizard's current page that reads `label`, null when none does.
  HWND control(const char* label) {
    if (!window()) return nullptr;
    for (HWND child : descendants(window())) {
      if (IsWindowVisible(child) && text(child) == label) return child;
    }
    return nullptr;
  }

 private:
  static BOOL CALLBACK collect(HWND window, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
  }
  static std::vector<HWND> descendants(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }

  // A visible dialog of the installer's process that `match` accepts.
  HWND dialogOfInstaller(bool (*match)(HWND)) const {
    std::vector<HWND> windows;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      wchar_t name[16] = {};
      GetClassNameW(window, name, 16);
      if (owner == process_.id() && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0 &&
          match(window)) {
        return window;
      }
    }
    return nullptr;
  }

  RunningProgram process_;
  HWND window_ = nullptr;
};

// The launcher of a Varnock process other than `other`, null when none comes.
HWND otherLauncher(DWORD other, DWORD milliseconds) {
  HWND found = nullptr;
  waitUntil(
      [&] {
        found = nullptr;
        for (HWND w = FindWindowW(L"Varnock.LauncherWindow", nullptr); w && !found;
             w = FindWindowExW(nullptr, w, L"Varnock.LauncherWindow", nullptr)) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner != other) found = w;
        }
        return found != nullptr;
      },
      milliseconds);
  return found;
}

void endProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

// The installed program, started and come to its launcher; null when it does not come.
std::unique_ptr<RunningProgram> startInstalledProgram() {
  auto program = std::make_unique<RunningProgram>((perUserFolder() / L"Varnock.exe").wstring());
  if (!program->started() || !program->waitForWindow("LauncherWindow", 30000)) return nullptr;
  return program;
}

// The installer's manifest, as Windows reads it before it starts the installer.
std::string installerManifest() {
  HMODULE installer = LoadLibraryExW(windowsPath(INSTALLER_EXE).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!installer) return {};
  std::string manifest;
  if (HRSRC found = FindResourceW(installer, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(installer, found)));
    manifest.assign(bytes, SizeofResource(installer, found));
  }
  FreeLibrary(installer);
  return manifest;
}

TEST(Installer, AsksForNoAdministratorAndDrawsAtTheDisplaysResolution) {
  const std::string manifest = installerManifest();
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
      << manifest;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
}

TEST(Installer, InstallsForTheUserStartsAndUninstallsKeepingTheUsersFiles) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(INSTALLER_EXE), 0u);

  const fs::path folder = perUserFolder();
  EXPECT_EQ(filesUnder(folder), installedFiles());
  const Shortcuts shortcuts = userShortcuts();
  EXPECT_TRUE(fs::exists(shortcuts.program)) << shortcuts.program;
  EXPECT_TRUE(fs::exists(shortcuts.uninstall)) << shortcuts.uninstall;
  EXPECT_TRUE(fs::exists(shortcuts.desktop)) << shortcuts.desktop;

  // This user's entry, with what "Apps and Features" shows and runs; none for every user.
  const std::wstring uninstaller = (folder / L"uninstall.exe").wstring();
  EXPECT_EQ(uninstallText(L"DisplayName"), L"Varnock");
  EXPECT_EQ(uninstallText(L"DisplayVersion"), L"" CURRENT_VERSION);
  EXPECT_EQ(uninstallText(L"Publisher"), L"Varnock");
  EXPECT_EQ(uninstallText(L"DisplayIcon"), (folder / L"Varnock.exe").wstring());
  EXPECT_EQ(uninstallText(L"InstallLocation"), folder.wstring());
  EXPECT_EQ(uninstallText(L"UninstallString"), L"\"" + uninstaller + L"\" _?=" + folder.wstring());
  EXPECT_EQ(uninstallText(L"QuietUninstallString"),
            L"\"" + uninstaller + L"\" /S _?=" + folder.wstring());
  EXPECT_GT(uninstallNumber(L"EstimatedSize"), 0);
  EXPECT_EQ(uninstallNumber(L"NoModify"), 1);
  EXPECT_EQ(uninstallNumber(L"NoRepair"), 1);
  EXPECT_FALSE(machineWideEntryExists());

  {
    RunningProgram program((folder / L"Varnock.exe").wstring());
    ASSERT_TRUE(program.started());
    EXPECT_NE(program.waitForWindow("LauncherWindow", 30000), nullptr);
  }  // ended here

  addUsersFiles(folder);
  ASSERT_TRUE(uninstallSilently());
  expectNothingLeftButTheUsersFiles();
}

// Wine lets every user write everywhere, and the tests run as root: a folder in /proc, which not
// even root can make, stands for a folder of another user's that a standard user cannot write.
TEST(Installer, RegistersNothingWhereItCannotWrite) {
  removeEarlierInstall();
  const std::wstring folder = L"Z:\\proc\\Varnock";
  // /D= comes last and is never quoted.
  EXPECT_NE(runToEnd(L"\"" + windowsPath(INSTALLER_EXE) + L"\" /S /D=" + folder, 120000), 0u);
  EXPECT_EQ(uninstallText(L"DisplayName"), L"(none)");
  const Shortcuts shortcuts = userShortcuts();
  EXPECT_FALSE(fs::exists(shortcuts.menuFolder));
  EXPECT_FALSE(fs::exists(shortcuts.desktop));
}

TEST(Installer, UpgradesAnOlderVersionThatRunsKeepingTheUsersFiles) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(PREVIOUS_INSTALLER_EXE), 0u);
  ASSERT_EQ(uninstallText(L"DisplayVersion"), L"" PREVIOUS_VERSION);
  const fs::path folder = perUserFolder();
  addUsersFiles(folder);

  const auto older = startInstalledProgram();
  ASSERT_NE(older, nullptr);

  // Silent: the running program is closed without asking.
  ASSERT_EQ(installSilently(INSTALLER_EXE), 0u);
  EXPECT_NE(older->waitForExit(5000), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(uninstallText(L"DisplayVersion"), L"" CURRENT_VERSION);
  EXPECT_EQ(filesUnder(folder), plus(installedFiles(), kUsersFiles));
  EXPECT_EQ(readFileBytes(folder / L"Varnock.exe"), readFileBytes(windowsPath(VARNOCK_EXE)));

  ASSERT_TRUE(uninstallSilently());
  expectNothingLeftButTheUsersFiles();
}

TEST(Installer, SilentUninstallClosesTheRunningProgramAndLeavesNoneOfItsFiles) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(INSTALLER_EXE), 0u);
  const fs::path folder = perUserFolder();
  addUsersFiles(folder);
  const auto program = startInstalledProgram();
  ASSERT_NE(program, nullptr);

  ASSERT_TRUE(uninstallSilently());
  EXPECT_NE(program->waitForExit(5000), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_FALSE(fs::exists(folder / L"Varnock.exe"));
  expectNothingLeftButTheUsersFiles();
}

// The program's file held open without delete sharing: what another user's running copy or a
// virus scanner does, and what no closing of programs mends.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  [[nodiscard]] bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST(Installer, ReportsAFailureAndKeepsTheInstallWholeWhileTheProgramsFileIsHeld) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(PREVIOUS_INSTALLER_EXE), 0u);
  const fs::path folder = perUserFolder();
  addUsersFiles(folder);
  HeldFile program(folder / L"Varnock.exe");
  ASSERT_TRUE(program.held());

  // Neither the upgrade nor the uninstall ends well, and each leaves the install as it was.
  EXPECT_NE(installSilently(INSTALLER_EXE), 0u);
  EXPECT_NE(runToEnd(uninstallText(L"QuietUninstallString"), 60000), 0u);
  EXPECT_EQ(filesUnder(folder), plus(installedFiles(), kUsersFiles));
  EXPECT_EQ(uninstallText(L"DisplayVersion"), L"" PREVIOUS_VERSION);
  const Shortcuts shortcuts = userShortcuts();
  EXPECT_TRUE(fs::exists(shortcuts.program));
  EXPECT_TRUE(fs::exists(shortcuts.desktop));

  program.release();
  ASSERT_TRUE(uninstallSilently());
  expectNothingLeftButTheUsersFiles();
}

TEST(Installer, AsksToCloseTheRunningProgramThenOffersToRunTheNewOne) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(INSTALLER_EXE), 0u);
  const fs::path folder = perUserFolder();
  addUsersFiles(folder);
  const auto running = startInstalledProgram();
  ASSERT_NE(running, nullptr);

  Wizard wizard(INSTALLER_EXE);
  HWND box = wizard.installUntilAsked();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(messageBoxText(box).find("Varnock 正在运行"), std::string::npos) << messageBoxText(box);
  ASSERT_TRUE(clickMessageBoxButton(box, IDYES)) << "the click on the box did not close it";
  EXPECT_NE(running->waitForExit(15000), static_cast<DWORD>(STILL_ACTIVE));

  // The last page, its "运行 Varnock" ticked.
  HWND run = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (run = wizard.control("运行 Varnock")) != nullptr; }, 30000));
  EXPECT_EQ(SendMessageW(run, BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_TRUE(wizard.press(IDOK, "完成(&F)"));
  EXPECT_EQ(wizard.waitForExit(10000), 0u);
  HWND launcher = otherLauncher(running->id(), 30000);
  EXPECT_NE(launcher, nullptr);
  if (launcher) endProcessOf(launcher);

  EXPECT_EQ(filesUnder(folder), plus(installedFiles(), kUsersFiles));
}

TEST(Installer, ChangesNothingWhileTheUserKeepsTheProgramRunning) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(PREVIOUS_INSTALLER_EXE), 0u);
  const fs::path folder = perUserFolder();
  const auto running = startInstalledProgram();
  ASSERT_NE(running, nullptr);

  Wizard wizard(INSTALLER_EXE);
  HWND box = wizard.installUntilAsked();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(clickMessageBoxButton(box, IDNO)) << "the click on the box did not close it";

  // The wizard says that it did not install; closed, it ends with a failure.
  ASSERT_TRUE(waitUntil([&] { return wizard.control("安装中止") != nullptr; }, 30000));
  ASSERT_TRUE(wizard.press(IDCANCEL, "取消(&C)"));
  EXPECT_NE(wizard.waitForExit(10000), 0u);
  EXPECT_EQ(running->waitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(uninstallText(L"DisplayVersion"), L"" PREVIOUS_VERSION);
  EXPECT_EQ(filesUnder(folder), installedFiles());
}

}  // namespace
}  // namespace varnock::e2e
