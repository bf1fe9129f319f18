#pragma once
// The steps of putting a skin on the program's windows, over the services that do them, so the
// choice of file, the shadow decision and the guarded library call are the same everywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/text.h"

namespace varnock {

inline constexpr int kDefaultSkinVariant = 2;
inline constexpr int kDefaultSkinShadowSize = 3;
inline constexpr std::uint32_t kDefaultSkinShadowColour = 0x005A5A5A;  // RGB(90, 90, 90)
inline constexpr const char* kSkinAttachExport = "SkinH_AttachRes";

class SkinServices {
 public:
  virtual ~SkinServices() = default;
  virtual void startShadowDrawing() = 0;
  // A size of 0 or less removes the window's shadow.
  virtual void setWindowShadow(std::uintptr_t window, std::uint32_t colour, int size) = 0;
  // Address of an export of the mapped skin library; 0 when it has none or nothing is mapped.
  virtual std::uintptr_t findExport(const std::string& name) = 0;
  // Calls the library's attach function at `function` with the skin and its colour changes.
  virtual int callAttach(std::uintptr_t function, const std::uint8_t* skin, int length,
                         const char* password, int hue, int saturation, int brightness) = 0;
};

struct SkinArguments {
  int skinNumber = 0;
  std::uintptr_t window = 0;
  int withShadow = 0;
  int variant = kDefaultSkinVariant;
  int shadowSize = kDefaultSkinShadowSize;
  std::uint32_t shadowColour = kDefaultSkinShadowColour;
  int hue = 0;
  int saturation = 0;
  int brightness = 0;
};

// Copies skin `skinNumber` (1-8; variant 1 when `variant` is exactly 1, else 2) into `skinData`,
// which any other number leaves as it is; gives the window its shadow when `withShadow` is exactly
// 1; then hands `skinData` to the library. Returns the library's answer, or 0 when it has no
// attach function (the windows then stay as they are).
int applySkinWith(SkinServices& services, Bytes& skinData, const Text& password,
                  const SkinArguments& arguments);

}  // namespace varnock
