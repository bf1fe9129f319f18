#include "platform/skin/skin_loading.h"

#include <windows.h>

#include "appearance/skinlib/skin_library_image.h"
#include "platform/module/system_module_platform.h"
#include "platform/shadow/window_shadow.h"

namespace varnock {

MemoryModule* g_skinModule = nullptr;

namespace {

// Six 32-bit arguments, standard call on 32-bit Windows.
using SkinAttach = int(WINAPI*)(const unsigned char* skin, int length, const char* password,
                                int hue, int saturation, int brightness);

class SystemSkinServices final : public SkinServices {
 public:
  void startShadowDrawing() override { varnock::startShadowDrawing(); }

  void setWindowShadow(std::uintptr_t window, std::uint32_t colour, int size) override {
    varnock::setWindowShadow(reinterpret_cast<HWND>(window), static_cast<COLORREF>(colour), size);
  }

  std::uintptr_t findExport(const std::string& name) override {
    return g_skinModule == nullptr ? 0 : g_skinModule->findExport(name);
  }

  int callAttach(std::uintptr_t function, const std::uint8_t* skin, int length,
                 const char* password, int hue, int saturation, int brightness) override {
    return reinterpret_cast<SkinAttach>(function)(skin, length, password, hue, saturation,
                                                  brightness);
  }
};

}  // namespace

MemoryModule* newSkinModule() { return new MemoryModule(systemModulePlatform()); }

bool loadSkinLibrary() {
  if (g_skinModule == nullptr) {
    return false;
  }
  return g_skinModule->loadImage(SkinLibraryImage, SkinLibraryImageSize);
}

int applySkin(int skinNumber, HWND__* window, int withShadow, int variant, int shadowSize,
              std::uint32_t shadowColour, int hue, int saturation, int brightness) {
  SkinArguments arguments;
  arguments.skinNumber = skinNumber;
  arguments.window = reinterpret_cast<std::uintptr_t>(window);
  arguments.withShadow = withShadow;
  arguments.variant = variant;
  arguments.shadowSize = shadowSize;
  arguments.shadowColour = shadowColour;
  arguments.hue = hue;
  arguments.saturation = saturation;
  arguments.brightness = brightness;
  SystemSkinServices services;
  return applySkinWith(services, g_skinData, g_skinPassword, arguments);
}

}  // namespace varnock
