// Files on Windows: GBK paths converted with code page 936 for the wide-character functions.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/base/handles.h"
#include "platform/base/wide.h"
#include "text/files.h"

namespace varnock {
namespace {

// Leaves out untouched unless the whole file was read.
bool readWhole(std::string_view path, Bytes& out) {
  UniqueFileHandle file(CreateFileW(toWide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
  Bytes data;
  // The size is just a hint for reserving: writers may share the file, so the loop reads until
  // ReadFile yields zero bytes.
  if (static_cast<unsigned long long>(size.QuadPart) < data.max_size() / 2)
    data.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) break;
    data.append(buffer, got);
  }
  out = std::move(data);
  return true;
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    // A write of zero bytes counts as failure, otherwise the loop would never end.
    if (!WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace

// Returns the folder without its final separator, or empty text on failure: C:\app\tool.exe gives
// C:\app.
Text programFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return {};
    // A cut-off path returns the full buffer size, so only a smaller count is a complete path. The
    // buffer doubles from 260 up to 33280 before giving up.
    if (got < buffer.size()) {
      buffer.resize(got);
      break;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t slash = buffer.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  return fromWide(std::wstring_view(buffer).substr(0, slash));
}

// A failed read and an empty file look alike here; tryReadFile tells them apart.
Bytes readFile(std::string_view path) {
  Bytes data;
  if (!readWhole(path, data)) return {};
  return data;
}

bool tryReadFile(std::string_view path, Bytes& out) {
  Bytes data;
  if (!readWhole(path, data)) return false;
  out = std::move(data);
  return true;
}

// Writes a temporary file beside the target and then moves it over, so a failed write leaves the
// old file in place. Process id and counter keep the temporary names of parallel writers apart.
bool writeFile(std::string_view path, const Bytes& bytes) {
  static std::atomic<unsigned> counter{0};
  const std::wstring target = toWide(path);
  const std::wstring temporary =
      target + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
  UniqueFileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bool ok = writeAll(file.get(), bytes.view());
  // The handle was opened without sharing, so it must be closed before the move. Closing comes
  // first in the expression so that it also happens after a failed write.
  ok = (CloseHandle(file.release()) != 0) && ok;
  if (ok) ok = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

// A folder of that name counts as no file.
bool fileExists(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// FALSE lets the copy overwrite an existing target.
bool copyFile(std::string_view from, std::string_view to) {
  return CopyFileW(toWide(from).c_str(), toWide(to).c_str(), FALSE) != 0;
}

// Replaces an existing target; without MOVEFILE_COPY_ALLOWED a move to another volume fails.
bool renameFile(std::string_view from, std::string_view to) {
  return MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace varnock
