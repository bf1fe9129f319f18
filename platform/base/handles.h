// Owners for the kernel handles used across the platform layer.
#pragma once

#include <windows.h>

#include "platform/base/unique_handle.h"

namespace varnock {

inline void closeKernelHandle(HANDLE h) { CloseHandle(h); }
inline void closeFind(HANDLE h) { FindClose(h); }
inline void freeModule(HMODULE h) { FreeLibrary(h); }

// Events, threads, processes, mappings: "none" is null.
using UniqueKernelHandle = UniqueHandle<HANDLE, closeKernelHandle>;
// CreateFileW: "none" is INVALID_HANDLE_VALUE.
using UniqueFileHandle = UniqueHandle<HANDLE, closeKernelHandle, -1>;
// FindFirstFileW: "none" is INVALID_HANDLE_VALUE.
using UniqueFindHandle = UniqueHandle<HANDLE, closeFind, -1>;
using UniqueModule = UniqueHandle<HMODULE, freeModule>;

}  // namespace varnock
