#pragma once
// The skin file format read by the skin library and written by the program's skin table.
// Freestanding: the library has no C runtime, so this header uses no library functions.
//
//   offset 0   ".SHE"
//          4   u16 format version (1)
//          6   u8 skin number, u8 variant
//          8   u32 length of the body that follows the 16-byte head
//         12   u32 FNV-1a checksum of the body
//         16   body: records of u8 tag, u8 length, then `length` bytes
//
// Records: kTagName (the look's name, ASCII), kTagColour (u8 role, u8 red, green, blue),
// kTagButtonShape (u8 corner radius, u8 border width, u8 percent of light added at the top of
// the face). Unknown tags are skipped; every colour role must be present once or more (the last
// one counts).
#include <stddef.h>
#include <stdint.h>

namespace varnock::skinformat {

inline constexpr uint8_t kMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeadSize = 16;

inline constexpr uint8_t kTagName = 1;
inline constexpr uint8_t kTagColour = 2;
inline constexpr uint8_t kTagButtonShape = 3;

enum ColourRole : uint8_t {
  kWindowBack,
  kWindowText,
  kControlBack,
  kControlText,
  kButtonFace,
  kButtonText,
  kButtonBorder,
  kButtonHot,
  kButtonPressed,
  kDisabledText,
  kColourRoleCount
};

// A colour as a COLORREF value: 0x00BBGGRR.
inline constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red | green << 8 | blue << 16;
}
inline constexpr uint32_t redOf(uint32_t colour) { return colour & 0xFF; }
inline constexpr uint32_t greenOf(uint32_t colour) { return colour >> 8 & 0xFF; }
inline constexpr uint32_t blueOf(uint32_t colour) { return colour >> 16 & 0xFF; }

struct SkinLook {
  uint32_t colours[kColourRoleCount];
  uint8_t cornerRadius;
  uint8_t borderWidth;
  uint8_t faceLightPercent;
};

inline constexpr uint32_t checksum(const uint8_t* bytes, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    hash = (hash ^ bytes[i]) * 16777619u;
  }
  return hash;
}

inline constexpr uint32_t readU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Reads a skin file; false when it is not one, is cut short, fails its checksum or lacks a colour.
inline constexpr bool readSkin(const uint8_t* bytes, size_t length, SkinLook& look) {
  if (bytes == nullptr || length < kHeadSize) {
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (bytes[i] != kMagic[i]) {
      return false;
    }
  }
  if ((bytes[4] | bytes[5] << 8) != kVersion) {
    return false;
  }
  const uint32_t bodyLength = readU32(bytes + 8);
  if (bodyLength != length - kHeadSize) {
    return false;
  }
  const uint8_t* body = bytes + kHeadSize;
  if (checksum(body, bodyLength) != readU32(bytes + 12)) {
    return false;
  }
  SkinLook read{};
  read.cornerRadius = 0;
  read.borderWidth = 1;
  read.faceLightPercent = 0;
  bool seen[kColourRoleCount] = {};
  size_t at = 0;
  while (at < bodyLength) {
    if (bodyLength - at < 2) {
      return false;
    }
    const uint8_t tag = body[at];
    const uint8_t size = body[at + 1];
    at += 2;
    if (bodyLength - at < size) {
      return false;
    }
    const uint8_t* data = body + at;
    if (tag == kTagColour && size == 4 && data[0] < kColourRoleCount) {
      read.colours[data[0]] = rgb(data[1], data[2], data[3]);
      seen[data[0]] = true;
    } else if (tag == kTagButtonShape && size == 3) {
      read.cornerRadius = data[0];
      read.borderWidth = data[1];
      read.faceLightPercent = data[2] > 100 ? 100 : data[2];
    }
    at += size;
  }
  for (bool present : seen) {
    if (!present) {
      return false;
    }
  }
  look = read;
  return true;
}

// Hue, saturation and lightness in integers: hue 0-359, the others 0-255.
struct Hsl {
  int hue;
  int saturation;
  int lightness;
};

inline constexpr int clampTo(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

inline constexpr Hsl toHsl(uint32_t colour) {
  const int r = static_cast<int>(redOf(colour));
  const int g = static_cast<int>(greenOf(colour));
  const int b = static_cast<int>(blueOf(colour));
  const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int sum = high + low;
  const int range = high - low;
  Hsl hsl{0, 0, sum / 2};
  if (range == 0) {
    return hsl;
  }
  hsl.saturation = sum <= 255 ? range * 255 / sum : range * 255 / (510 - sum);
  int hue = 0;
  if (high == r) {
    hue = 60 * (g - b) / range;
  } else if (high == g) {
    hue = 120 + 60 * (b - r) / range;
  } else {
    hue = 240 + 60 * (r - g) / range;
  }
  hsl.hue = (hue % 360 + 360) % 360;
  return hsl;
}

inline constexpr int hueChannel(int p, int q, int hue) {
  hue = (hue % 360 + 360) % 360;
  if (hue < 60) {
    return p + (q - p) * hue / 60;
  }
  if (hue < 180) {
    return q;
  }
  if (hue < 240) {
    return p + (q - p) * (240 - hue) / 60;
  }
  return p;
}

inline constexpr uint32_t fromHsl(Hsl hsl) {
  if (hsl.saturation == 0) {
    return rgb(hsl.lightness, hsl.lightness, hsl.lightness);
  }
  const int l = hsl.lightness;
  const int s = hsl.saturation;
  const int q = l < 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
  const int p = 2 * l - q;
  return rgb(clampTo(hueChannel(p, q, hsl.hue + 120), 0, 255),
             clampTo(hueChannel(p, q, hsl.hue), 0, 255),
             clampTo(hueChannel(p, q, hsl.hue - 120), 0, 255));
}

// Moves `value` (0-255) by `percent` (-100 to 100) of the way towards 0 or 255.
inline constexpr int shiftTowardsEnds(int value, int percent) {
  percent = clampTo(percent, -100, 100);
  return percent >= 0 ? value + (255 - value) * percent / 100 : value + value * percent / 100;
}

// Turns the hue by `hue` degrees and moves saturation and lightness by the given percentages
// (-100 to 100). All three 0 leave the colour exactly as it is.
inline constexpr uint32_t adjustColour(uint32_t colour, int hue, int saturation, int brightness) {
  if (hue == 0 && saturation == 0 && brightness == 0) {
    return colour & 0xFFFFFF;
  }
  Hsl hsl = toHsl(colour);
  hsl.hue = ((hsl.hue + hue % 360) % 360 + 360) % 360;
  if (hsl.saturation > 0) {  // a grey has no hue to strengthen
    hsl.saturation = shiftTowardsEnds(hsl.saturation, saturation);
  }
  hsl.lightness = shiftTowardsEnds(hsl.lightness, brightness);
  return fromHsl(hsl);
}

}  // namespace varnock::skinformat
