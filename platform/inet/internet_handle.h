// The owner of a WinInet handle (session, connection, request), closed on every path.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"
#include "platform/base/unique_handle.h"

namespace varnock {

inline void closeInternet(HINTERNET handle) { wininet::InternetCloseHandle(handle); }
using UniqueInternet = UniqueHandle<HINTERNET, closeInternet>;

}  // namespace varnock
