// The installer of the tree's build, run silently under wine into a folder of the test: what it
// puts down, the program it installed starting to its first window, and the silent uninstall
// taking away what it put down and nothing of the user's.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/e2e/harness.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

const wchar_t* const kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Varnock";

// Runs a command line to its end; its exit code, or STILL_ACTIVE when it ran too long.
DWORD runToEnd(std::wstring commandLine, DWORD milliseconds) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return GetLastError();
  }
  CloseHandle(info.hThread);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0) {
    GetExitCodeProcess(info.hProcess, &code);
  } else {
    TerminateProcess(info.hProcess, 99);
  }
  CloseHandle(info.hProcess);
  return code;
}

fs::path knownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring uninstallValue(const wchar_t* name) {
  wchar_t value[512] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return L"(none)";
  }
  return value;
}

std::set<std::wstring> filesUnder(const fs::path& root) {
  std::set<std::wstring> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).wstring());
  }
  return files;
}

TEST(Installer, InstallsStartsAndUninstallsKeepingTheUsersFiles) {
  const fs::path root = windowsPath(INSTALLER_WORK_DIR);
  const fs::path folder = root / L"Program Files" / L"Varnock";
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(root);

  // /D= comes last and is never quoted, spaces included.
  ASSERT_EQ(runToEnd(L"\"" + windowsPath(INSTALLER_EXE) + L"\" /S /D=" + folder.wstring(), 120000),
            0u);

  const std::set<std::wstring> installed = {L"Varnock.exe", L"uninstall.exe", L"exe\\说明.txt",
                                            L"TJ\\sample-atlas.pdf", L"pz\\gcl.xlsx"};
  EXPECT_EQ(filesUnder(folder), installed);
  const fs::path menuShortcut = knownFolder(CSIDL_COMMON_PROGRAMS) / L"Varnock" / L"Varnock.lnk";
  const fs::path desktopShortcut = knownFolder(CSIDL_COMMON_DESKTOPDIRECTORY) / L"Varnock.lnk";
  EXPECT_TRUE(fs::exists(menuShortcut)) << menuShortcut;
  EXPECT_TRUE(fs::exists(desktopShortcut)) << desktopShortcut;
  EXPECT_EQ(uninstallValue(L"DisplayName"), L"Varnock");
  EXPECT_EQ(uninstallValue(L"DisplayVersion"), L"1.1");
  EXPECT_EQ(uninstallValue(L"Publisher"), L"Varnock");
  EXPECT_EQ(uninstallValue(L"UninstallString"),
            L"\"" + (folder / L"uninstall.exe").wstring() + L"\"");

  {
    RunningProgram program((folder / L"Varnock.exe").wstring());
    ASSERT_TRUE(program.started());
    EXPECT_NE(program.waitForWindow("LauncherWindow", 30000), nullptr);
  }  // ended here

  // What the user added to TJ\ and exe\ after installing.
  std::ofstream(folder / L"TJ" / L"用户图集.pdf") << "atlas";
  std::ofstream(folder / L"exe" / L"我的程序.exe") << "program";

  // The uninstaller copies itself elsewhere and returns at once; its copy does the work.
  ASSERT_EQ(runToEnd(L"\"" + (folder / L"uninstall.exe").wstring() + L"\" /S", 60000), 0u);
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(folder / L"uninstall.exe"); }, 60000));
  EXPECT_TRUE(waitUntil([&] { return uninstallValue(L"DisplayName") == L"(none)"; }, 10000));

  EXPECT_EQ(filesUnder(folder),
            (std::set<std::wstring>{L"TJ\\用户图集.pdf", L"exe\\我的程序.exe"}));
  EXPECT_FALSE(fs::exists(folder / L"pz"));
  EXPECT_FALSE(fs::exists(menuShortcut));
  EXPECT_FALSE(fs::exists(menuShortcut.parent_path()));
  EXPECT_FALSE(fs::exists(desktopShortcut));
}

}  // namespace
}  // namespace varnock::e2e
