/*
 * Gathers pointers to the global skin module, skin data and password into a context and returns
 * the result of the applySkin overload that takes it.
 */
#include "app/program_skin.h"

#include "app/globals.h"

namespace varnock {

int applySkin(int skinNumber, ui::WindowHandle window, WindowShadow shadow, int variant,
              int shadowSize, std::uint32_t shadowColour, int hue, int saturation, int brightness) {
  const SkinContext context{g_skinModule.get(), &g_skinData, &g_skinPassword};
  return applySkin(context, skinNumber, window, shadow, variant, shadowSize, shadowColour, hue,
                   saturation, brightness);
}

}  // namespace varnock
