// close-running: what the installer and the uninstaller cannot do themselves: end a running
// Varnock.exe, whose file they can neither replace nor remove while it runs, and take away an
// uninstaller's own file once it has ended.
//   close-running --running PROGRAM   exit code 1 while the program at that path runs, else 0
//   close-running --close PROGRAM     asks it to close the way its close box does, ends it when
//                                     it is still there 5 s later, then waits for its file to be
//                                     free: exit code 0 once nothing holds the file, else 1
//   close-running --remove FILE       for an uninstaller run in place, which cannot remove its own
//                                     file: waits until the file is free (the uninstaller has
//                                     ended), removes it and then its folder when that is empty
// Exit code 2: the arguments were not understood. The path is a file's, never a folder: a
// quoted folder that ends in a backslash would swallow its closing quote.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "platform/base/handles.h"

namespace varnock {
namespace {

constexpr DWORD kCloseWaitMs = 5000;
constexpr DWORD kEndWaitMs = 5000;
constexpr DWORD kFileFreeWaitMs = 5000;
constexpr DWORD kUninstallerEndWaitMs = 60000;

// The full, long form of a path, so that two spellings of one file compare equal.
std::wstring canonical(const std::wstring& path) {
  std::wstring full(32768, L'\0');
  DWORD length =
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  std::wstring longer(32768, L'\0');
  length = GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (length == 0 || length >= longer.size()) return full;
  longer.resize(length);
  return longer;
}

bool samePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The processes whose program file is `program` (canonical), opened to wait for and end them.
// A process that cannot be opened (another user's) is not listed; its hold on the file is
// what fileIsFree sees.
std::vector<UniqueKernelHandle> processesOf(const std::wstring& program) {
  std::vector<UniqueKernelHandle> found;
  UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  const std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (!samePath(entry.szExeFile, name)) continue;
    UniqueKernelHandle process(
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                    entry.th32ProcessID));
    if (!process) continue;
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &size)) continue;
    image.resize(size);
    if (samePath(canonical(image), program)) found.push_back(std::move(process));
  }
  return found;
}

// The launcher and the toolbar are the program's main windows: either one closed ends it.
BOOL CALLBACK closeMainWindows(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  if (owner == static_cast<DWORD>(processId) && GetClassNameW(window, name, 64) &&
      (lstrcmpW(name, L"Varnock.LauncherWindow") == 0 ||
       lstrcmpW(name, L"Varnock.ToolbarWindow") == 0)) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

// Waits until every process has ended or the time is over; true when all have.
bool waitForEnd(const std::vector<UniqueKernelHandle>& processes, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (const auto& process : processes) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(process.get(), left) != WAIT_OBJECT_0) return false;
  }
  return true;
}

// No process holds the file open: it can be opened for writing with no sharing (or is gone).
bool fileIsFree(const std::wstring& program) {
  UniqueFileHandle file(CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Waits until the file is free; false when the time is over first.
bool waitUntilFree(const std::wstring& file, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!fileIsFree(file)) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(100);
  }
  return true;
}

bool removeWhenFree(const std::wstring& file) {
  if (!waitUntilFree(file, kUninstallerEndWaitMs) || !DeleteFileW(file.c_str())) return false;
  // Only when empty: what the user keeps in TJ\ and exe\ stays, and so does the folder.
  RemoveDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str());
  return true;
}

bool closeProgram(const std::wstring& program) {
  const std::vector<UniqueKernelHandle> processes = processesOf(program);
  for (const auto& process : processes) {
    EnumWindows(closeMainWindows, static_cast<LPARAM>(GetProcessId(process.get())));
  }
  if (!waitForEnd(processes, kCloseWaitMs)) {
    // Hung, or in a state where closing does not end it: the user has agreed that it ends.
    for (const auto& process : processes) TerminateProcess(process.get(), 1);
    if (!waitForEnd(processes, kEndWaitMs)) return false;
  }
  // The system lets go of a program's file a moment after the program has ended.
  return waitUntilFree(program, kFileFreeWaitMs);
}

int run(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring mode = argv[1];
  const std::wstring program = canonical(argv[2]);  // or, with --remove, the file
  if (mode == L"--running") return processesOf(program).empty() ? 0 : 1;
  if (mode == L"--close") return closeProgram(program) ? 0 : 1;
  if (mode == L"--remove") return removeWhenFree(program) ? 0 : 1;
  return 2;
}

}  // namespace
}  // namespace varnock

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 2;
  const int code = varnock::run(argc, argv);
  LocalFree(argv);
  return code;
}
