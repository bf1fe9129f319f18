#pragma once
// What the skin library knows while a skin is attached. One thread (the one that attached the
// skin) uses it.
#include <windows.h>

#include "appearance/skinlib/skin_format.h"

namespace varnock::skinlib {

inline constexpr int kRetiredBrushes = 16;

struct SkinState {
  bool attached;
  skinformat::SkinLook look;
  HHOOK hook;
  HBRUSH windowBrush;
  HBRUSH controlBrush;
  // Brushes of earlier skins: the program may still hold one it got from GetSysColorBrush, so
  // they live until the library detaches.
  HBRUSH retired[kRetiredBrushes];
  int retiredCount;
};

extern SkinState g_state;

inline COLORREF skinColour(skinformat::ColourRole role) { return g_state.look.colours[role]; }

}  // namespace varnock::skinlib
