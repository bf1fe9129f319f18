#pragma once
// The program's skin: the skin library mapped from memory at start-up and the skin applied when
// the launcher and the toolbar are created. Everything here runs on the user-interface thread.
#include <cstdint>

#include "appearance/module/memory_module.h"
#include "appearance/skin/skin_apply.h"
#include "text/text.h"

struct HWND__;

namespace varnock {

// The module that holds the mapped skin library. Null until start-up creates it with
// newSkinModule(); deleting it at shutdown leaves the library mapped, as it must stay.
extern MemoryModule* g_skinModule;

// The program's copy of the skin file chosen last, and the skin password (never assigned).
// Defined with the program's globals.
extern Bytes g_skinData;
extern Text g_skinPassword;

// A module that maps with this system's memory and libraries, for g_skinModule.
MemoryModule* newSkinModule();

// Maps the skin library carried inside the program into g_skinModule. Start-up does not look at
// the result: without the library, windows keep their own look.
bool loadSkinLibrary();

// Copies skin `skinNumber` (1-8) into g_skinData, gives `window` the shadow when `withShadow` is
// exactly 1, and attaches the skin to the program's windows. Returns the library's answer (0 when
// the library is not mapped or has no attach function).
int applySkin(int skinNumber, HWND__* window, int withShadow, int variant = kDefaultSkinVariant,
              int shadowSize = kDefaultSkinShadowSize,
              std::uint32_t shadowColour = kDefaultSkinShadowColour, int hue = 0,
              int saturation = 0, int brightness = 0);

}  // namespace varnock
