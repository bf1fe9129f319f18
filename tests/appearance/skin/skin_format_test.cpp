// Reading skin files and turning their colours.
#include "appearance/skin/skin_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "appearance/skin/skin_files.h"

namespace varnock {
namespace {

using namespace skinformat;
using Bytes = std::vector<std::uint8_t>;

// Returns a copy, so a test can damage the bytes without touching the shared table. Numbers and
// variants count from 1.
Bytes skinBytes(int number, int variant) {
  const SkinFile& file = SkinFiles[number - 1][variant - 1];
  return Bytes(file.data, file.data + file.size);
}

// Writes the body length at byte 8 and the checksum at byte 12, both low byte first. It must come
// after the last change to the body; otherwise the head no longer fits and the file is refused
// before its records matter. The buffer must hold at least kHeadSize bytes, or the subtraction
// wraps.
void seal(Bytes& bytes) {
  const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - kHeadSize);
  const std::uint32_t sum = checksum(bytes.data() + kHeadSize, length);
  for (int i = 0; i < 4; ++i) {
    bytes[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    bytes[12 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
}

// The weights add up to 1, so the result runs from 0 for black to 255 for white, the scale of the
// thresholds 120 and 70 below.
double luminance(std::uint32_t colour) {
  return 0.299 * redOf(colour) + 0.587 * greenOf(colour) + 0.114 * blueOf(colour);
}

TEST(SkinFilesTest, EverySkinIsAReadableFileOfTheFamily) {
  std::vector<std::uint32_t> faces;
  for (int number = 1; number <= kSkinNumbers; ++number) {
    for (int variant = 1; variant <= kSkinVariants; ++variant) {
      SCOPED_TRACE("skin " + std::to_string(number) + " variant " + std::to_string(variant));
      const Bytes bytes = skinBytes(number, variant);
      ASSERT_GE(bytes.size(), kHeadSize);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), ".SHE");
      SkinLook look{};
      ASSERT_TRUE(readSkin(bytes.data(), bytes.size(), look));
      // Text stays legible on its background, and button text on the face.
      EXPECT_GT(
          std::abs(luminance(look.colours[kWindowText]) - luminance(look.colours[kWindowBack])),
          120);
      EXPECT_GT(
          std::abs(luminance(look.colours[kControlText]) - luminance(look.colours[kControlBack])),
          120);
      EXPECT_GT(
          std::abs(luminance(look.colours[kButtonText]) - luminance(look.colours[kButtonFace])),
          70);
      faces.push_back(look.colours[kButtonFace]);
    }
    EXPECT_NE(skinBytes(number, 1), skinBytes(number, 2));
  }
  // Sorting puts equal faces next to each other, where adjacent_find sees them.
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end())
      << "two skins share a button face";
}

TEST(SkinFormatTest, RefusesDamagedFiles) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  // Cases that do not call seal leave a head that contradicts the body or is itself wrong. Those
  // that call seal have a correct head, so only the walk over the records can refuse them.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"head only, cut short", [](Bytes& b) { b.resize(kHeadSize - 1); }},
      {"other magic", [](Bytes& b) { b[1] = 's'; }},
      {"other version", [](Bytes& b) { b[4] = 2; }},
      {"body longer than said", [](Bytes& b) { b.push_back(0); }},
      {"body shorter than said", [](Bytes& b) { b.pop_back(); }},
      {"changed colour", [](Bytes& b) { b[kHeadSize + 20] ^= 1; }},
      {"record running past the end",
       [](Bytes& b) {
         b.push_back(kTagName);
         // The record promises 9 bytes, but the file ends right after this length byte.
         b.push_back(9);
         seal(b);
       }},
      {"lone tag byte at the end",
       [](Bytes& b) {
         b.push_back(kTagName);
         seal(b);
       }},
      {"a colour role missing",
       [](Bytes& b) {
         // Every colour record of role 3 gets role 200 (unknown, skipped).
         for (std::size_t at = kHeadSize; at + 1 < b.size(); at += 2 + b[at + 1]) {
           if (b[at] == kTagColour && b[at + 2] == 3) {
             b[at + 2] = 200;
           }
         }
         seal(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = skinBytes(8, 2);
    c.damage(bytes);
    SkinLook look{};
    // The marker 77 shows whether readSkin wrote to the look before it had accepted the whole
    // file.
    look.cornerRadius = 77;
    EXPECT_FALSE(readSkin(bytes.data(), bytes.size(), look));
    EXPECT_EQ(look.cornerRadius, 77) << "a refused file must leave the look alone";
  }
  SkinLook look{};
  EXPECT_FALSE(readSkin(nullptr, 100, look));
}

TEST(SkinFormatTest, SkipsUnknownRecordsAndLetsTheLastColourCount) {
  // The records are added behind the file's own, so a colour given here is the later one. A colour
  // record holds four bytes: the role, then red, green and blue.
  Bytes bytes = skinBytes(1, 1);
  bytes.insert(bytes.end(), {0x7F, 3, 1, 2, 3});                        // unknown tag
  bytes.insert(bytes.end(), {kTagColour, 4, kWindowBack, 1, 2, 3});     // overrides the first
  // If this record were taken despite its length of 5, the window text would become rgb(1, 2, 3)
  // and differ from the original.
  bytes.insert(bytes.end(), {kTagColour, 5, kWindowText, 1, 2, 3, 4});  // wrong size: skipped
  seal(bytes);
  SkinLook look{};
  SkinLook original{};
  ASSERT_TRUE(readSkin(bytes.data(), bytes.size(), look));
  const Bytes plain = skinBytes(1, 1);
  ASSERT_TRUE(readSkin(plain.data(), plain.size(), original));
  EXPECT_EQ(look.colours[kWindowBack], rgb(1, 2, 3));
  EXPECT_EQ(look.colours[kWindowText], original.colours[kWindowText]);
}

TEST(SkinFormatTest, AdjustsHueSaturationAndBrightness) {
  struct Case {
    std::uint32_t colour;
    int hue, saturation, brightness;
    std::uint32_t expected;
  };
  // Hue is in degrees and wraps: -120 equals 240, and 480 equals 120. Blue at 240 turned by 180
  // reaches 420, which is 60, yellow. Removing all saturation from (200, 60, 60) gives the middle
  // of the largest and smallest channel, (200 + 60) / 2 = 130, not the average of all three.
  // Brightness below -100 acts like -100.
  const Case cases[] = {
      {rgb(12, 34, 56), 0, 0, 0, rgb(12, 34, 56)},
      {rgb(255, 0, 0), 120, 0, 0, rgb(0, 255, 0)},
      {rgb(255, 0, 0), 240, 0, 0, rgb(0, 0, 255)},
      {rgb(255, 0, 0), -120, 0, 0, rgb(0, 0, 255)},
      {rgb(255, 0, 0), 480, 0, 0, rgb(0, 255, 0)},
      {rgb(0, 0, 255), 180, 0, 0, rgb(255, 255, 0)},
      {rgb(200, 60, 60), 0, -100, 0, rgb(130, 130, 130)},
      {rgb(10, 90, 200), 0, 0, 100, rgb(255, 255, 255)},
      {rgb(10, 90, 200), 0, 0, -100, rgb(0, 0, 0)},
      {rgb(10, 90, 200), 0, 0, -300, rgb(0, 0, 0)},
      {rgb(128, 128, 128), 90, 50, 0, rgb(128, 128, 128)},  // a grey has no hue to saturate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour) + " " + std::to_string(c.hue) + "/" +
                 std::to_string(c.saturation) + "/" + std::to_string(c.brightness));
    const std::uint32_t got = adjustColour(c.colour, c.hue, c.saturation, c.brightness);
    // Channels are compared one by one with a margin of 2 for rounding; comparing the packed
    // colours would turn a small difference in a high channel into a huge one.
    EXPECT_NEAR(redOf(got), redOf(c.expected), 2);
    EXPECT_NEAR(greenOf(got), greenOf(c.expected), 2);
    EXPECT_NEAR(blueOf(got), blueOf(c.expected), 2);
  }
}

TEST(SkinFormatTest, AFullTurnOfHueKeepsTheColour) {
  for (std::uint32_t colour :
       {rgb(0, 140, 115), rgb(205, 125, 20), rgb(55, 95, 145), rgb(250, 240, 245)}) {
    // A turn of 360 must act like 0, with a margin of 3 per channel for rounding.
    const std::uint32_t got = adjustColour(colour, 360, 0, 0);
    EXPECT_NEAR(redOf(got), redOf(colour), 3) << colour;
    EXPECT_NEAR(greenOf(got), greenOf(colour), 3) << colour;
    EXPECT_NEAR(blueOf(got), blueOf(colour), 3) << colour;
  }
}

}  // namespace
}  // namespace varnock
