#pragma once
// What the skin library knows while a skin is attached. One thread (the one that attached the
// skin) uses it.
#include <windows.h>

#include "appearance/skin/skin_format.h"
#include "platform/base/gdi_owners.h"

namespace varnock::skinlib {

inline constexpr int kRetiredBrushes = 16;

struct SkinState {
  bool attached = false;
  skinformat::SkinLook look{};
  HHOOK hook = nullptr;
  UniqueBrush windowBrush;
  UniqueBrush controlBrush;
  UniqueFont captionFont;  // made when a title bar is first drawn
  // Brushes of earlier skins: the program may still hold one it got from GetSysColorBrush or a
  // WM_CTLCOLOR* answer, so they live until the library detaches (the oldest goes once more
  // than kRetiredBrushes have been replaced).
  UniqueBrush retired[kRetiredBrushes];
  int retiredCount = 0;
};

// The library has no C runtime to construct and destroy a global object: the state lives in
// storage of its own, made when the library is loaded and ended when it is unloaded.
void startSkinState();
void endSkinState();
SkinState& skinState();

inline COLORREF skinColour(skinformat::ColourRole role) { return skinState().look.colours[role]; }

// `percent` of the way from one colour to the other.
inline COLORREF mixColours(COLORREF from, COLORREF to, int percent) {
  const int r = GetRValue(from) + (GetRValue(to) - GetRValue(from)) * percent / 100;
  const int g = GetGValue(from) + (GetGValue(to) - GetGValue(from)) * percent / 100;
  const int b = GetBValue(from) + (GetBValue(to) - GetBValue(from)) * percent / 100;
  return RGB(r, g, b);
}

}  // namespace varnock::skinlib
