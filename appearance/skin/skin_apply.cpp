/*
 * Chooses the skin bytes, sets the shadow if asked, then passes the skin to the library's attach
 * function. The shadow comes before the export lookup, so it is set even when the function then
 * returns 0.
 */
#include "appearance/skin/skin_apply.h"

#include "appearance/skin/skin_files.h"

namespace varnock {

int applySkinWith(SkinServices& services, Bytes& skinData, const Text& password,
                  const SkinArguments& arguments) {
  if (arguments.skinNumber >= 1 && arguments.skinNumber <= kSkinNumbers) {
    const SkinFile& file = SkinFiles[arguments.skinNumber - 1][arguments.variant == 1 ? 0 : 1];
    Bytes copy(reinterpret_cast<const char*>(file.data), file.size);
    skinData.swap(copy);
  }
  if (arguments.withShadow == 1) {
    services.startShadowDrawing();
    services.setWindowShadow(arguments.window, arguments.shadowColour, arguments.shadowSize);
  }
  const std::uintptr_t attach = services.findExport(kSkinAttachExport);
  if (attach == 0) {
    return 0;
  }
  // Points into the caller's `skinData`, not a local copy, so the bytes outlive this call; an
  // empty skin or password goes over as null.
  const auto* skin =
      skinData.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(skinData.data());
  return services.callAttach(attach, skin, static_cast<int>(skinData.size()),
                             password.empty() ? nullptr : password.c_str(), arguments.hue,
                             arguments.saturation, arguments.brightness);
}

}  // namespace varnock
