/*
 * Reads the local clock and the uptime, and asks the shell for folder paths, which it converts to
 * GBK.
 */
#include "platform/base/system_info.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/base/shell_calls.h"
#include "platform/base/wide.h"

namespace varnock {
namespace {

Text shellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // An empty path counts as a failure too, so back() below has a character to look at.
  if (FAILED(shell::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ||
      path[0] == L'\0')
    return {};
  Text folder = fromWide(path);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

LocalDateTime currentLocalDateTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

unsigned long long systemUptimeMs() { return GetTickCount64(); }

Text desktopFolder() { return shellFolder(CSIDL_DESKTOPDIRECTORY); }

Text documentsFolder() { return shellFolder(CSIDL_PERSONAL); }

}  // namespace varnock
