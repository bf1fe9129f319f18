// The installer that scripts/release.sh made with the settings of a release (the test's, none
// of them on this machine), installed silently under wine as an estimator installs it: into this
// user's folder, with this user's entry; the program it installs is the one left beside the
// installer, carries the given settings and no address on this machine, and starts to its
// launcher.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/e2e/installer_harness.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ReleaseInstaller, InstallsForTheUserAProgramWithTheReleasesSettings) {
  removeEarlierInstall();
  ASSERT_EQ(installSilently(RELEASE_INSTALLER), 0u);

  const fs::path folder = perUserFolder();
  EXPECT_EQ(filesUnder(folder), installedFiles());
  EXPECT_EQ(uninstallText(L"DisplayName"), L"Varnock");
  EXPECT_EQ(uninstallText(L"DisplayVersion"), L"" CURRENT_VERSION);
  EXPECT_EQ(uninstallText(L"InstallLocation"), folder.wstring());
  EXPECT_FALSE(machineWideEntryExists());

  const std::string program = readFileBytes(folder / L"Varnock.exe");
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program, readFileBytes(windowsPath(RELEASE_PACKED_EXE)));
  for (const char* setting : {SERVICE_URL, ATLAS_URL, PROBE_URL, CONTACT_EMAIL}) {
    EXPECT_NE(program.find(setting), std::string::npos) << setting;
  }
  for (const char* loopback : {"127.0.0.1", "localhost", "[::1]"}) {
    EXPECT_EQ(program.find(loopback), std::string::npos) << loopback;
  }

  {
    RunningProgram running((folder / L"Varnock.exe").wstring());
    ASSERT_TRUE(running.started());
    EXPECT_NE(running.waitForWindow("LauncherWindow", 30000), nullptr);
  }  // ended here

  EXPECT_TRUE(uninstallSilently());
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace varnock::e2e
