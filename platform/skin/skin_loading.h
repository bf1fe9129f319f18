#pragma once
// The skin library mapped from memory at start-up, and skins put on windows. Everything here runs
// on the user-interface thread; what it works with (the module, the skin data) is handed in by
// the program, which owns it.
#include <cstdint>

#include "appearance/module/memory_module.h"
#include "appearance/skin/skin_apply.h"
#include "text/text.h"

struct HWND__;

namespace varnock {

// A module that maps with this system's memory and libraries, for the skin library.
[[nodiscard]] MemoryModule makeSkinModule();

// Maps the skin library carried inside the program into `module`. Start-up does not look at the
// result: without the library, windows keep their own look.
bool loadSkinLibrary(MemoryModule& module);

// Whether a window gets the soft shadow with its skin.
enum class WindowShadow { Without = 0, With = 1 };

// The skin the launcher and the toolbar wear.
inline constexpr int kProgramSkin = 8;

// What putting a skin on works with: the mapped library (null: none), the program's copy of the
// skin file chosen last, and the password handed to the library.
struct SkinContext {
  const MemoryModule* module = nullptr;
  Bytes* skinData = nullptr;
  const Text* password = nullptr;
};

// Copies skin `skinNumber` (1-8) into the context's skin data, gives `window` the shadow when
// asked, and attaches the skin to the program's windows. Returns the library's answer (0 when the
// library is not mapped or has no attach function).
int applySkin(const SkinContext& context, int skinNumber, HWND__* window, WindowShadow shadow,
              int variant = kDefaultSkinVariant, int shadowSize = kDefaultSkinShadowSize,
              std::uint32_t shadowColour = kDefaultSkinShadowColour, int hue = 0,
              int saturation = 0, int brightness = 0);

// The shadow applySkin gives with WindowShadow::With, on its own: for a window skinned before it
// was first shown, whose shadow comes once the window itself is on the screen.
void addSkinShadow(HWND__* window, int shadowSize = kDefaultSkinShadowSize,
                   std::uint32_t shadowColour = kDefaultSkinShadowColour);

}  // namespace varnock
