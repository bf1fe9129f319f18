// The steps of applying a skin, with services that record what they are asked.
#include "appearance/skin/skin_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance/skin/skin_files.h"

namespace varnock {
namespace {

// Stands in for the real services and writes each call to one log, so a test can compare the calls
// and their order at once. The skin pointer, length and password are kept in fields instead, since
// they are checked by address or content.
class RecordingServices : public SkinServices {
 public:
  // Appears in the logs as 16384. Setting it to 0 plays an export that is not found.
  std::uintptr_t attachAddress = 0x4000;
  int answer = 1;
  std::vector<std::string> log;
  const std::uint8_t* givenSkin = nullptr;
  // The length and the password start with values that no expected call passes, so a null password
  // or a length of 0 seen later proves that callAttach ran.
  int givenLength = -1;
  const char* givenPassword = reinterpret_cast<const char*>(1);

  void startShadowDrawing() override { log.push_back("start"); }
  void setWindowShadow(std::uintptr_t window, std::uint32_t colour, int size) override {
    log.push_back("shadow " + std::to_string(window) + " " + std::to_string(colour) + " " +
                  std::to_string(size));
  }
  std::uintptr_t findExport(const std::string& name) override {
    log.push_back("find " + name);
    return attachAddress;
  }
  int callAttach(std::uintptr_t function, const std::uint8_t* skin, int length,
                 const char* password, int hue, int saturation, int brightness) override {
    log.push_back("attach " + std::to_string(function) + " " + std::to_string(hue) + " " +
                  std::to_string(saturation) + " " + std::to_string(brightness));
    givenSkin = skin;
    givenLength = length;
    givenPassword = password;
    return answer;
  }
};

// Skin numbers and variants count from 1 and the table from 0: skin 8, variant 2 is
// SkinFiles[7][1]. Nothing checks the range here.
Bytes fileBytes(int number, int variant) {
  const SkinFile& file = SkinFiles[number - 1][variant - 1];
  return Bytes(reinterpret_cast<const char*>(file.data), file.size);
}

// Variant, shadow size, shadow colour and the colour shifts are left as SkinArguments sets them.
// The expected results below show what that means: variant 2, width 3, colour 5921370 (0x5A5A5A)
// and no shift.
SkinArguments arguments(int skinNumber, std::uintptr_t window, int withShadow) {
  SkinArguments a;
  a.skinNumber = skinNumber;
  a.window = window;
  a.withShadow = withShadow;
  return a;
}

TEST(ApplySkinTest, ChoosesTheFileAndTheShadowFromTheArguments) {
  struct Case {
    const char* name;
    SkinArguments arguments;
    Bytes expectedData;
    std::vector<std::string> expectedLog;
  };
  SkinArguments variantOne = arguments(3, 7, 0);
  variantOne.variant = 1;
  SkinArguments variantThree = arguments(3, 7, 0);
  variantThree.variant = 3;
  // The shadow is asked for, but with width 0. The call must still be made with that 0, because
  // skipping it would leave an earlier shadow in place.
  SkinArguments removal = arguments(8, 7, 1);
  removal.shadowSize = 0;
  SkinArguments everything = arguments(5, 9, 1);
  everything.variant = 1;
  everything.shadowSize = 6;
  everything.shadowColour = 0x00112233;
  everything.hue = 30;
  everything.saturation = -20;
  everything.brightness = 10;
  const Case cases[] = {
      {"launcher: skin 8 with the default shadow",
       arguments(8, 7, 1),
       fileBytes(8, 2),
       {"start", "shadow 7 5921370 3", "find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"toolbar: skin 8 without a shadow",
       arguments(8, 7, 0),
       fileBytes(8, 2),
       {"find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"withShadow 2 is no shadow",
       arguments(8, 7, 2),
       fileBytes(8, 2),
       {"find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"variant 1", variantOne, fileBytes(3, 1), {"find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"any other variant is 2",
       variantThree,
       fileBytes(3, 2),
       {"find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"an explicit width of 0 removes the shadow",
       removal,
       fileBytes(8, 2),
       {"start", "shadow 7 5921370 0", "find SkinH_AttachRes", "attach 16384 0 0 0"}},
      {"every argument given",
       everything,
       fileBytes(5, 1),
       {"start", "shadow 9 1122867 6", "find SkinH_AttachRes", "attach 16384 30 -20 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServices services;
    // The old content must be gone afterwards, which shows that the file replaces the buffer and
    // is not appended to it.
    Bytes skinData = bytesOf("old");
    EXPECT_EQ(applySkinWith(services, skinData, "", c.arguments), 1);
    EXPECT_EQ(skinData, c.expectedData);
    // Comparing the logs as a whole also fixes the order: shadow drawing starts before the shadow
    // is set, and both come before the export is looked up.
    EXPECT_EQ(services.log, c.expectedLog);
    // The library gets the program's own copy, without a password.
    EXPECT_EQ(services.givenSkin, reinterpret_cast<const std::uint8_t*>(skinData.data()));
    EXPECT_EQ(services.givenLength, static_cast<int>(skinData.size()));
    EXPECT_EQ(services.givenPassword, nullptr);
  }
}

TEST(ApplySkinTest, ANumberOutsideOneToEightAttachesThePreviousCopyAgain) {
  // These are the values just past both ends of the range, and a negative one.
  for (int number : {0, 9, -1}) {
    SCOPED_TRACE(number);
    RecordingServices services;
    Bytes skinData;
    applySkinWith(services, skinData, "", arguments(number, 7, 0));
    // With no earlier skin the library gets a null pointer and length 0. The length is the telling
    // check, since givenSkin is null from the start.
    EXPECT_EQ(services.givenSkin, nullptr);
    EXPECT_EQ(services.givenLength, 0);

    applySkinWith(services, skinData, "", arguments(2, 7, 0));
    // The bad number must leave the copy of skin 2 untouched and still attach it.
    applySkinWith(services, skinData, "", arguments(number, 7, 0));
    EXPECT_EQ(skinData, fileBytes(2, 2));
    EXPECT_EQ(services.givenLength, static_cast<int>(fileBytes(2, 2).size()));
  }
}

TEST(ApplySkinTest, WithoutTheAttachFunctionNothingIsCalledAndTheAnswerIs0) {
  RecordingServices services;
  services.attachAddress = 0;
  Bytes skinData;
  EXPECT_EQ(applySkinWith(services, skinData, "", arguments(8, 7, 1)), 0);
  // The skin is copied and the shadow set before the export is looked up, so both remain even
  // though nothing is attached.
  EXPECT_EQ(skinData, fileBytes(8, 2));
  const std::vector<std::string> log = {"start", "shadow 7 5921370 3", "find SkinH_AttachRes"};
  EXPECT_EQ(services.log, log);
}

TEST(ApplySkinTest, PassesTheLibrarysAnswerAndAPasswordWhenThereIsOne) {
  RecordingServices services;
  services.answer = -5;
  Bytes skinData;
  const Text password = "secret";
  // The library's answer comes back unchanged, even when it is negative.
  EXPECT_EQ(applySkinWith(services, skinData, password, arguments(1, 7, 0)), -5);
  EXPECT_STREQ(services.givenPassword, "secret");
}

}  // namespace
}  // namespace varnock
