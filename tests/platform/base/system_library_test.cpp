/*
 * Looks up functions exported by system libraries at run time and calls them, checked against the
 * real Windows loader. Between them the tests cover a function with a result, one without, and a
 * library that exists only in the program's own folder. Failures are read from the thread's last
 * error, so nothing that could change it may come between a lookup and the check on it.
 */
#include "platform/base/system_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace varnock {
namespace {

// Keeps the trailing backslash, so a file name can be appended directly: in C:\t\a.exe the last
// backslash is at index 4 and substr(0, 5) gives C:\t\.
std::wstring programFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(SystemLibrary, CallsTheExportOrGivesTheFailureWithTheReason) {
  static constexpr SystemLibrary kernel{L"kernel32.dll"};
  static constexpr SystemLibrary missing{L"varnock-no-such-library.dll"};
  // constinit stops the build if constructing the object would need code to run at start-up.
  static constinit SystemFunction<decltype(::GetCurrentProcessId)> present{kernel,
                                                                           "GetCurrentProcessId"};
  static constinit SystemFunction<decltype(::GetCurrentProcessId)> noExport{kernel,
                                                                            "VarnockNoSuchName"};
  static constinit SystemFunction<decltype(::GetCurrentProcessId)> noLibrary{missing,
                                                                             "GetCurrentProcessId"};
  EXPECT_EQ(present.callOr(0), GetCurrentProcessId());
  struct Case {
    const char* what;
    const SystemFunction<decltype(::GetCurrentProcessId)>& function;
    DWORD error;
  };
  const Case cases[] = {{"export missing", noExport, ERROR_PROC_NOT_FOUND},
                        {"library missing", noLibrary, ERROR_MOD_NOT_FOUND}};
  for (const Case& c : cases) {
    // Twice: a failed lookup is not remembered as found, and fails the same way again.
    for (int call = 0; call < 2; ++call) {
      // Cleared first, so that the code left by the previous round cannot satisfy the check below.
      SetLastError(0);
      EXPECT_EQ(c.function.callOr(12345), 12345u) << c.what;
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }
}

// A function without a result is called when present; missing, nothing is done and the thread's
// last error says why.
TEST(SystemLibrary, CallsAFunctionWithoutResultOnlyWhenItIsFound) {
  static constexpr SystemLibrary kernel{L"kernel32.dll"};
  static constinit SystemFunction<decltype(::SetLastError)> present{kernel, "SetLastError"};
  static constinit SystemFunction<decltype(::SetLastError)> missing{kernel, "VarnockNoSuchName"};
  // SetLastError is its own witness: 777 can be read back only if the call arrived with its
  // argument.
  present.callIfPresent(777u);
  EXPECT_EQ(GetLastError(), 777u);
  missing.callIfPresent(888u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

// A library of that name beside the program is never taken for the system's: only the system
// folder is searched.
TEST(SystemLibrary, IgnoresALibraryPlantedBesideTheProgram) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring planted = programFolder() + L"varnock-planted.dll";
  // A real system DLL under a new name, so the lookup below cannot fail merely because the file is
  // no library. FALSE lets it replace a copy left by an earlier run.
  ASSERT_TRUE(
      CopyFileW((std::wstring(system, length) + L"\\version.dll").c_str(), planted.c_str(), FALSE));
  // The copy stays loaded during the lookup, so a module of that name already in the process must
  // not be taken either.
  HMODULE beside = LoadLibraryW(planted.c_str());
  EXPECT_NE(beside, nullptr) << "the planted copy loads when named by its path";

  static constexpr SystemLibrary plantedName{L"varnock-planted.dll"};
  SetLastError(0);
  EXPECT_EQ(plantedName.find("GetFileVersionInfoSizeW"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // Unloaded before the delete, because Windows does not delete a DLL that is still mapped.
  if (beside) FreeLibrary(beside);
  DeleteFileW(planted.c_str());
}

}  // namespace
}  // namespace varnock
