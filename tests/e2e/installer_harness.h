// The installers run as a user runs them: where they install for this user, this user's
// uninstall entry and shortcuts, and a clean slate before each test.
#pragma once

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

namespace varnock::e2e {

// Runs a command line to its end: its exit code, or STILL_ACTIVE when it ran longer than the
// time (it is then ended).
DWORD runToEnd(std::wstring commandLine, DWORD milliseconds);

// A shell folder of this user (CSIDL_*).
std::filesystem::path knownFolder(int csidl);

// Where the installer puts the program by default: %LOCALAPPDATA%\Programs\Varnock.
std::filesystem::path perUserFolder();

// This user's uninstall entry of Varnock: a text value ("(none)" when missing) and a number
// (-1 when missing).
std::wstring uninstallText(const wchar_t* name);
long long uninstallNumber(const wchar_t* name);
// An entry for every user (HKLM) exists.
bool machineWideEntryExists();

// What the installer puts into the program's folder.
const std::set<std::wstring>& installedFiles();

// The files below a folder, as paths relative to it.
std::set<std::wstring> filesUnder(const std::filesystem::path& root);

// The shortcuts the installer makes for this user.
struct Shortcuts {
  std::filesystem::path menuFolder;  // Start menu\Programs\Varnock
  std::filesystem::path program;     // in it, "Varnock.lnk"
  std::filesystem::path uninstall;   // in it, "卸载 Varnock.lnk"
  std::filesystem::path desktop;     // the desktop's "Varnock.lnk"
};
Shortcuts userShortcuts();

// Takes away whatever an earlier test installed: the folder, the entry and the shortcuts.
void removeEarlierInstall();

// Runs an installer silently into the default folder and waits for it: its exit code.
DWORD installSilently(const std::string& installer);

// Runs the entry's QuietUninstallString, as "Apps and Features" does, and waits for it: true
// when it ended well and uninstall.exe, which it leaves to a program of its own to take away once
// it has ended, is gone within the time.
bool uninstallSilently(DWORD milliseconds = 60000);

}  // namespace varnock::e2e
