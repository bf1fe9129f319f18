#include "platform/base/system_library.h"

#include <cwchar>

namespace varnock {

FARPROC SystemLibrary::find(const char* name) const {
  // By its full path in the system folder: a bare name would also search the program's folder.
  // A library already loaded is found again, with one more reference; none is ever freed.
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  const std::size_t file = std::wcslen(fileName_);
  if (folder == 0 || folder + 1 + file >= MAX_PATH) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  path[folder] = L'\\';
  std::wmemcpy(path + folder + 1, fileName_, file + 1);
  HMODULE library = LoadLibraryW(path);
  return library ? GetProcAddress(library, name) : nullptr;
}

FARPROC SystemExport::find() const {
  const FARPROC found = library_->find(name_);
  if (found) address_.store(found, std::memory_order_relaxed);
  return found;
}

}  // namespace varnock
