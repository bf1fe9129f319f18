// The program's skin on one of its windows: the library mapped in g_skinModule, the skin file
// copied into g_skinData.
#pragma once

#include "platform/skin/skin_loading.h"
#include "platform/ui/handles.h"

namespace varnock {

int applySkin(int skinNumber, ui::WindowHandle window, WindowShadow shadow,
              int variant = kDefaultSkinVariant, int shadowSize = kDefaultSkinShadowSize,
              std::uint32_t shadowColour = kDefaultSkinShadowColour, int hue = 0,
              int saturation = 0, int brightness = 0);

}  // namespace varnock
