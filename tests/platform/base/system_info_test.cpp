#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/system_info.h"
#include "platform/base/wide.h"
#include "text/files.h"

namespace varnock {
namespace {

bool isFolder(const Text& path) {
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The unix home of this wine process as a Windows path: wine passes it as WINEHOMEDIR
// ("\\??\\Z:\\..."), while HOME itself is not handed to Windows programs.
Text hostHome() {
  const char* home = std::getenv("WINEHOMEDIR");
  if (home == nullptr) return {};
  Text path = home;
  if (path.rfind("\\??\\", 0) == 0) path.erase(0, 4);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

TEST(ShellFolders, EndWithBackslashAndExist) {
  for (const Text& folder : {desktopFolder(), documentsFolder()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\') << folder;
    EXPECT_TRUE(isFolder(folder)) << folder;
  }
  EXPECT_NE(desktopFolder(), documentsFolder());
}

TEST(ShellFolders, DesktopIsTheRunsOwnDesktop) {
  // The wine session links Desktop and Documents into the run's home; a file written to the
  // desktop folder must land there, never in the real home.
  const Text home = hostHome();
  if (std::getenv("VARNOCK_RUN_DIR") == nullptr || home.empty())
    GTEST_SKIP() << "not in a wine session";
  // The run's home lies inside the run's folder.
  Text runDir = Text("Z:") + std::getenv("VARNOCK_RUN_DIR");
  for (char& c : runDir) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(home.rfind(runDir, 0), 0u) << home;
  struct Case {
    Text folder;
    const char* hostSubfolder;
  } cases[] = {{desktopFolder(), "Desktop\\"}, {documentsFolder(), "Documents\\"}};
  for (const Case& c : cases) {
    const Text name = "探针-varnock.txt";
    ASSERT_TRUE(writeFile(c.folder + name, "probe")) << c.folder;
    const Text seenFromHost = home + c.hostSubfolder + name;
    EXPECT_EQ(readFile(seenFromHost), "probe") << seenFromHost;
    DeleteFileW(toWide(c.folder + name).c_str());
  }
}

TEST(LocalClock, MatchesTheRuntimesLocalTime) {
  const LocalDateTime now = currentLocalDateTime();
  const std::time_t t = std::time(nullptr);
  std::tm local = *std::localtime(&t);
  std::tm fromSystem{};
  fromSystem.tm_year = now.year - 1900;
  fromSystem.tm_mon = now.month - 1;
  fromSystem.tm_mday = now.day;
  fromSystem.tm_hour = now.hour;
  fromSystem.tm_min = now.minute;
  fromSystem.tm_sec = now.second;
  fromSystem.tm_isdst = local.tm_isdst;
  EXPECT_LE(std::abs(std::difftime(std::mktime(&fromSystem), std::mktime(&local))), 2.0);
}

}  // namespace
}  // namespace varnock
