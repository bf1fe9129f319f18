/*
 * Builds the program's skins while compiling, as byte images in the skin format, and publishes
 * them in a table by skin number and variant. An accent colour is mixed with white, ink and greys
 * into a palette, which is then written as tagged records behind a fixed head. The head's length
 * and checksum depend on the records, so they are filled in last. The public table only points
 * into the encoded images, which exist for the whole run of the program.
 */
#include "appearance/skin/skin_files.h"

#include "appearance/skin/skin_format.h"

namespace varnock {

namespace {

using namespace skinformat;

struct Rgb {
  int red;
  int green;
  int blue;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kInk{24, 26, 30};

// Moves each channel `percent` of the way, rounding the step towards zero. White mixed 7 percent
// towards Jade gives red 255 - 17 = 238, green 255 - 8 = 247 and blue 255 - 9 = 246.
constexpr Rgb mix(Rgb from, Rgb to, int percent) {
  return {from.red + (to.red - from.red) * percent / 100,
          from.green + (to.green - from.green) * percent / 100,
          from.blue + (to.blue - from.blue) * percent / 100};
}

// One accent colour per skin number; each variant derives its whole palette from it, so the
// sixteen skins read as one family.
struct Look {
  const char* name;
  Rgb accent;
};

// Position is the skin number less one, so reordering the entries changes which skin a number
// selects.
constexpr Look kLooks[kSkinNumbers] = {
    {"Jade", {0, 140, 115}},    {"Amber", {205, 125, 20}}, {"Rose", {190, 60, 95}},
    {"Violet", {115, 80, 175}}, {"Ocean", {20, 105, 185}}, {"Moss", {85, 125, 55}},
    {"Copper", {165, 85, 45}},  {"Steel", {55, 95, 145}},
};

struct Palette {
  Rgb colours[kColourRoleCount];
  std::uint8_t cornerRadius;
  std::uint8_t borderWidth;
  std::uint8_t faceLightPercent;
};

// Both branches must set each role: one left out would keep the zeros of `p{}` and come out black.
constexpr Palette paletteFor(Rgb accent, int variant) {
  Palette p{};
  if (variant == 1) {  // light: pale surfaces, tinted buttons, dark text
    p.colours[kWindowBack] = mix(kWhite, accent, 7);
    p.colours[kWindowText] = mix(kInk, accent, 15);
    p.colours[kControlBack] = kWhite;
    p.colours[kControlText] = kInk;
    p.colours[kButtonFace] = mix(kWhite, accent, 28);
    p.colours[kButtonText] = mix(kInk, accent, 25);
    p.colours[kButtonBorder] = mix(accent, kInk, 15);
    p.colours[kButtonHot] = mix(kWhite, accent, 42);
    p.colours[kButtonPressed] = mix(kWhite, accent, 55);
    p.colours[kDisabledText] = mix({150, 150, 150}, accent, 10);
    p.cornerRadius = 3;
    p.borderWidth = 1;
    p.faceLightPercent = 35;
  } else {  // deep: tinted surfaces, buttons in the accent itself with white text
    p.colours[kWindowBack] = mix(kWhite, accent, 16);
    p.colours[kWindowText] = mix(kInk, accent, 30);
    p.colours[kControlBack] = mix(kWhite, accent, 4);
    p.colours[kControlText] = kInk;
    p.colours[kButtonFace] = accent;
    p.colours[kButtonText] = kWhite;
    p.colours[kButtonBorder] = mix(accent, kInk, 40);
    p.colours[kButtonHot] = mix(accent, kWhite, 22);
    p.colours[kButtonPressed] = mix(accent, kInk, 25);
    p.colours[kDisabledText] = mix({135, 135, 135}, accent, 20);
    p.cornerRadius = 5;
    p.borderWidth = 1;
    p.faceLightPercent = 25;
  }
  return p;
}

// `size` is both the count of bytes used and the place of the next `put`. The images are constant
// expressions, so running past the array stops the build instead of corrupting memory.
struct EncodedSkin {
  std::uint8_t bytes[160];
  std::size_t size;
};

constexpr void put(EncodedSkin& e, std::uint8_t value) { e.bytes[e.size++] = value; }

constexpr void put32At(EncodedSkin& e, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    e.bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

constexpr EncodedSkin encode(int number, int variant) {
  EncodedSkin e{};
  for (std::uint8_t magic : kMagic) {
    put(e, magic);
  }
  put(e, kVersion & 0xFF);
  put(e, kVersion >> 8);
  put(e, static_cast<std::uint8_t>(number));
  put(e, static_cast<std::uint8_t>(variant));
  // Jumps over the length at 8 and the checksum at 12, so that the records start right after the
  // head.
  e.size = kHeadSize;  // body length and checksum are filled in below

  const Look& look = kLooks[number - 1];
  const char* suffix = variant == 1 ? " Light" : " Deep";
  // Counted by hand because std::strlen cannot be relied on in a constant expression.
  std::size_t nameLength = 0;
  while (look.name[nameLength] != 0) {
    ++nameLength;
  }
  std::size_t suffixLength = 0;
  while (suffix[suffixLength] != 0) {
    ++suffixLength;
  }
  put(e, kTagName);
  // The length counts the text without a terminator: "Jade Light" gives 10.
  put(e, static_cast<std::uint8_t>(nameLength + suffixLength));
  for (std::size_t i = 0; i < nameLength; ++i) {
    put(e, static_cast<std::uint8_t>(look.name[i]));
  }
  for (std::size_t i = 0; i < suffixLength; ++i) {
    put(e, static_cast<std::uint8_t>(suffix[i]));
  }
  const Palette palette = paletteFor(look.accent, variant);
  for (int role = 0; role < kColourRoleCount; ++role) {
    put(e, kTagColour);
    // Counts the role and three channels but not the tag and this length byte, so a colour record
    // takes six bytes.
    put(e, 4);
    put(e, static_cast<std::uint8_t>(role));
    put(e, static_cast<std::uint8_t>(palette.colours[role].red));
    put(e, static_cast<std::uint8_t>(palette.colours[role].green));
    put(e, static_cast<std::uint8_t>(palette.colours[role].blue));
  }
  put(e, kTagButtonShape);
  put(e, 3);
  put(e, palette.cornerRadius);
  put(e, palette.borderWidth);
  put(e, palette.faceLightPercent);

  // Must follow the last record: the length and the checksum cover the body alone, so bytes added
  // later would be missed by both.
  const std::size_t bodyLength = e.size - kHeadSize;
  put32At(e, 8, static_cast<std::uint32_t>(bodyLength));
  put32At(e, 12, checksum(e.bytes + kHeadSize, bodyLength));
  return e;
}

// encode takes numbers from 1 while the array counts from 0: skin 3, variant 2 is kEncoded[2][1].
// A new look needs a row here and one in SkinFiles.
constexpr EncodedSkin kEncoded[kSkinNumbers][kSkinVariants] = {
    {encode(1, 1), encode(1, 2)}, {encode(2, 1), encode(2, 2)}, {encode(3, 1), encode(3, 2)},
    {encode(4, 1), encode(4, 2)}, {encode(5, 1), encode(5, 2)}, {encode(6, 1), encode(6, 2)},
    {encode(7, 1), encode(7, 2)}, {encode(8, 1), encode(8, 2)},
};

}  // namespace

#define VARNOCK_SKIN_ROW(n)                                         \
  {                                                                 \
    SkinFile{kEncoded[n][0].bytes, kEncoded[n][0].size}, SkinFile { \
      kEncoded[n][1].bytes, kEncoded[n][1].size                     \
    }                                                               \
  }

// The sizes are the bytes used, so the unused tail of an image's 160 bytes is not part of the
// skin.
const SkinFile SkinFiles[kSkinNumbers][kSkinVariants] = {
    VARNOCK_SKIN_ROW(0), VARNOCK_SKIN_ROW(1), VARNOCK_SKIN_ROW(2), VARNOCK_SKIN_ROW(3),
    VARNOCK_SKIN_ROW(4), VARNOCK_SKIN_ROW(5), VARNOCK_SKIN_ROW(6), VARNOCK_SKIN_ROW(7),
};

#undef VARNOCK_SKIN_ROW

}  // namespace varnock
