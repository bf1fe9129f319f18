/*
 * Carries skin requests to Windows: applySkin packs its arguments, the skin data and the module
 * into one call of applySkinWith, which gets at the shadow code, the module's exports and the
 * attach function through a SystemSkinServices made for that call. The module must be made and
 * then loaded before an export can be found in it. addSkinShadow needs no module and calls the
 * shadow functions directly.
 */
#include "platform/skin/skin_loading.h"

#include <windows.h>

#include "platform/skinlib/skin_library_image.h"
#include "platform/module/system_module_platform.h"
#include "platform/shadow/window_shadow.h"

namespace varnock {

namespace {

// Six 32-bit arguments, standard call on 32-bit Windows.
using SkinAttach = int(WINAPI*)(const unsigned char* skin, int length, const char* password,
                                int hue, int saturation, int brightness);

class SystemSkinServices final : public SkinServices {
 public:
  explicit SystemSkinServices(const MemoryModule* module) : module_(module) {}

  // The qualified name reaches the free function; without it the call would find this member and
  // recurse without end.
  void startShadowDrawing() override { varnock::startShadowDrawing(); }

  void setWindowShadow(std::uintptr_t window, std::uint32_t colour, int size) override {
    varnock::setWindowShadow(reinterpret_cast<HWND>(window), static_cast<COLORREF>(colour), size);
  }

  std::uintptr_t findExport(const std::string& name) override {
    return module_ == nullptr ? 0 : module_->findExport(name);
  }

  int callAttach(std::uintptr_t function, const std::uint8_t* skin, int length,
                 const char* password, int hue, int saturation, int brightness) override {
    // `function` must be the non-zero address of a function with exactly SkinAttach's parameters
    // and calling convention, since the cast hides a mismatch from the compiler.
    return reinterpret_cast<SkinAttach>(function)(skin, length, password, hue, saturation,
                                                  brightness);
  }

 private:
  const MemoryModule* module_;
};

}  // namespace

MemoryModule makeSkinModule() { return MemoryModule(systemModulePlatform()); }

bool loadSkinLibrary(MemoryModule& module) {
  return module.loadImage(SkinLibraryImage, SkinLibraryImageSize);
}

int applySkin(const SkinContext& context, int skinNumber, HWND__* window, WindowShadow shadow,
              int variant, int shadowSize, std::uint32_t shadowColour, int hue, int saturation,
              int brightness) {
  // Without skin data the call ends here, so no shadow is given either.
  if (context.skinData == nullptr) return 0;
  SkinArguments arguments;
  arguments.skinNumber = skinNumber;
  arguments.window = reinterpret_cast<std::uintptr_t>(window);
  arguments.withShadow = static_cast<int>(shadow);
  arguments.variant = variant;
  arguments.shadowSize = shadowSize;
  arguments.shadowColour = shadowColour;
  arguments.hue = hue;
  arguments.saturation = saturation;
  arguments.brightness = brightness;
  SystemSkinServices services(context.module);
  static const Text noPassword;
  return applySkinWith(services, *context.skinData,
                       context.password ? *context.password : noPassword, arguments);
}

void addSkinShadow(HWND__* window, int shadowSize, std::uint32_t shadowColour) {
  startShadowDrawing();
  (void)setWindowShadow(window, static_cast<COLORREF>(shadowColour), shadowSize);
}

}  // namespace varnock
