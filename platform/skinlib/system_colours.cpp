/*
 * Swaps pointers in the main program's import table so that its calls to two user32 colour
 * functions reach replacements here, and puts them back later. The replacements look at the shared
 * skin state on each call: while it is marked attached they answer for a few colour indexes, and
 * they pass the rest on to user32. Each changed entry is recorded with its former value in a small
 * fixed table, which restoring empties. A table in use also makes a repeated redirect return at
 * once, since the replacements pick up a new skin by themselves.
 */
#include "platform/skinlib/system_colours.h"

#include "platform/skinlib/skin_state.h"

namespace varnock::skinlib {

namespace {

using namespace skinformat;

constexpr int kMaxPatches = 16;

struct Patch {
  void** entry;
  void* original;
};

Patch g_patches[kMaxPatches];
int g_patchCount;

bool skinned() { return skinState().attached; }

DWORD WINAPI skinSysColor(int index) {
  if (skinned()) {
    switch (index) {
      case COLOR_BTNFACE:
        return skinColour(kWindowBack);
      case COLOR_WINDOW:
        return skinColour(kControlBack);
      case COLOR_WINDOWTEXT:
      case COLOR_BTNTEXT:
        return skinColour(kWindowText);
      case COLOR_GRAYTEXT:
        return skinColour(kDisabledText);
      default:
        break;
    }
  }
  // Only the main program's imports are patched, not this library's, so this call reaches user32
  // and does not come back here.
  return GetSysColor(index);
}

// The skin state keeps ownership of the brushes handed out, so callers must not delete them, as
// with the system's own.
HBRUSH WINAPI skinSysColorBrush(int index) {
  if (skinned()) {
    if (index == COLOR_BTNFACE) {
      return skinState().windowBrush.get();
    }
    if (index == COLOR_WINDOW) {
      return skinState().controlBrush.get();
    }
  }
  return GetSysColorBrush(index);
}

bool writeEntry(void** entry, void* value) {
  DWORD oldProtection = 0;
  if (!VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &oldProtection)) {
    return false;
  }
  *entry = value;
  // VirtualProtect fails without a place to store the old protection, so the variable is reused
  // for it.
  VirtualProtect(entry, sizeof(void*), oldProtection, &oldProtection);
  return true;
}

// Every import address entry of `module` that holds `original` gets `replacement`.
void redirect(HMODULE module, void* original, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0 || original == nullptr) {
    return;
  }
  for (auto* descriptor =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->FirstThunk != 0; ++descriptor) {
    // Once a module is loaded this array holds resolved function addresses ending in a null, so
    // entries are found by address, without names.
    for (auto** entry = reinterpret_cast<void**>(base + descriptor->FirstThunk); *entry != nullptr;
         ++entry) {
      // The order matters: there must be room for a record before the entry is written, and only a
      // successful write is recorded.
      if (*entry == original && g_patchCount < kMaxPatches && writeEntry(entry, replacement)) {
        g_patches[g_patchCount++] = Patch{entry, original};
      }
    }
  }
}

}  // namespace

void redirectSystemColours() {
  if (g_patchCount > 0) {
    return;
  }
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  HMODULE program = GetModuleHandleW(nullptr);
  if (user32 == nullptr || program == nullptr) {
    return;
  }
  redirect(program, reinterpret_cast<void*>(GetProcAddress(user32, "GetSysColor")),
           reinterpret_cast<void*>(&skinSysColor));
  redirect(program, reinterpret_cast<void*>(GetProcAddress(user32, "GetSysColorBrush")),
           reinterpret_cast<void*>(&skinSysColorBrush));
}

void restoreSystemColours() {
  while (g_patchCount > 0) {
    --g_patchCount;
    writeEntry(g_patches[g_patchCount].entry, g_patches[g_patchCount].original);
  }
}

}  // namespace varnock::skinlib
