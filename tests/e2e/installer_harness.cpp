/*
 * Runs installers and uninstallers as child processes and reads back what they leave in this
 * user's folders and registry. The functions share no variables: what links them is the uninstall
 * key and the paths built from knownFolder, so a leftover install shows up in later checks unless
 * removeEarlierInstall runs first. uninstallSilently takes its command from the registry entry, so
 * it works only after an install has written one.
 */
#include "tests/e2e/installer_harness.h"

#include <shlobj.h>

#include "tests/e2e/harness.h"

namespace varnock::e2e {

namespace fs = std::filesystem;

namespace {

const wchar_t* const kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Varnock";

}  // namespace

// Taken by value because CreateProcessW may write into the command line buffer. A failed start
// returns the Win32 error, which callers comparing with 0 see as a failure.
DWORD runToEnd(std::wstring commandLine, DWORD milliseconds) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return GetLastError();
  }
  CloseHandle(info.hThread);
  // Stays so on a timeout: the 99 below goes to the ended process, not to the caller.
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

fs::path perUserFolder() { return knownFolder(CSIDL_LOCAL_APPDATA) / L"Programs" / L"Varnock"; }

// A value of another type, or one too long for the buffer, also reads as "(none)".
std::wstring uninstallText(const wchar_t* name) {
  wchar_t value[512] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return L"(none)";
  }
  return value;
}

// Wider than DWORD so that -1 can't be a stored value: 0xFFFFFFFF comes back as 4294967295.
long long uninstallNumber(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return -1;
  }
  return value;
}

bool machineWideEntryExists() {
  // 32-bit and 64-bit programs see separate HKLM\Software trees, so both are searched.
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &key) ==
        ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

const std::set<std::wstring>& installedFiles() {
  static const std::set<std::wstring> files = {L"Varnock.exe", L"uninstall.exe", L"exe\\说明.txt",
                                               L"TJ\\sample-atlas.pdf", L"pz\\gcl.xlsx"};
  return files;
}

std::set<std::wstring> filesUnder(const fs::path& root) {
  std::set<std::wstring> files;
  std::error_code error;
  // With the error code, a missing root gives an empty set instead of an exception.
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).wstring());
  }
  return files;
}

Shortcuts userShortcuts() {
  const fs::path menu = knownFolder(CSIDL_PROGRAMS) / L"Varnock";
  return {menu, menu / L"Varnock.lnk", menu / L"卸载 Varnock.lnk",
          knownFolder(CSIDL_DESKTOPDIRECTORY) / L"Varnock.lnk"};
}

void removeEarlierInstall() {
  std::error_code ignored;
  fs::remove_all(perUserFolder(), ignored);
  const Shortcuts shortcuts = userShortcuts();
  fs::remove_all(shortcuts.menuFolder, ignored);
  fs::remove(shortcuts.desktop, ignored);
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
}

DWORD installSilently(const std::string& installer) {
  return runToEnd(L"\"" + windowsPath(installer) + L"\" /S", 120000);
}

bool uninstallSilently(DWORD milliseconds) {
  // Read before the run, since a successful uninstall removes the entry.
  const std::wstring command = uninstallText(L"QuietUninstallString");
  if (command == L"(none)" || runToEnd(command, 60000) != 0) return false;
  const fs::path uninstaller = perUserFolder() / L"uninstall.exe";
  return uninstallText(L"DisplayName") == L"(none)" &&
         waitUntil([&] { return !fs::exists(uninstaller); }, milliseconds);
}

}  // namespace varnock::e2e
