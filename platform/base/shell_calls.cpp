/*
 * Forwards shell functions to shell32.dll and shlwapi.dll, looking each one up on its first call
 * and keeping the address. Functions with a result give a failure value when the export is
 * missing; those without one do nothing.
 */
#include "platform/base/shell_calls.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "platform/base/system_library.h"

namespace varnock::shell {

namespace {

constexpr SystemLibrary kShell32{L"shell32.dll"};
constexpr SystemLibrary kShlwapi{L"shlwapi.dll"};

}  // namespace

// Unlike GDI+, the shell spans two libraries, so the library is a parameter; `::name` picks the
// SDK declaration rather than the wrapper of the same name.
#define VARNOCK_SHELL(library, name) \
  static constinit SystemFunction<decltype(::name)> function { library, #name }

void DragAcceptFiles(HWND window, BOOL accept) {
  VARNOCK_SHELL(kShell32, DragAcceptFiles);
  function.callIfPresent(window, accept);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
  VARNOCK_SHELL(kShell32, DragQueryFileW);
  // Zero reads as no files or no characters copied.
  return function.callOr(0u, drop, index, file, size);
}

void DragFinish(HDROP drop) {
  VARNOCK_SHELL(kShell32, DragFinish);
  function.callIfPresent(drop);
}

HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  VARNOCK_SHELL(kShell32, SHGetFolderPathW);
  return function.callOr(E_FAIL, owner, folder, token, flags, path);
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                        INT show) {
  VARNOCK_SHELL(kShell32, ShellExecuteW);
  // ShellExecuteW reports success with a value above 32; SE_ERR_DLLNOTFOUND is 32, so the usual
  // test sees a failure.
  return function.callOr(reinterpret_cast<HINSTANCE>(SE_ERR_DLLNOTFOUND), owner, verb, file,
                         parameters, folder, show);
}

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  VARNOCK_SHELL(kShell32, Shell_NotifyIconW);
  return function.callOr(FALSE, message, data);
}

IStream* SHCreateMemStream(const BYTE* bytes, UINT size) {
  VARNOCK_SHELL(kShlwapi, SHCreateMemStream);
  return function.callOr(nullptr, bytes, size);
}

}  // namespace varnock::shell
