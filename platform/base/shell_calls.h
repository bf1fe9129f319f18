// The shell functions the program calls, through shell32.dll and shlwapi.dll loaded on the first
// call: the launcher's first picture needs neither (the tray icon, dropped files, opening files
// and addresses, the shell folders and compressed pictures all come later). Missing, each fails
// as the call itself can, the thread's last error saying why.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shellapi.h>

namespace varnock::shell {

void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
void DragFinish(HDROP drop);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
// SE_ERR_DLLNOTFOUND when shell32.dll is missing.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                        INT show);
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
IStream* SHCreateMemStream(const BYTE* bytes, UINT size);

}  // namespace varnock::shell
