// The sample content shipped with the service reads as the program expects.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/files.h"
#include "text/numbers.h"
#include "web/fetch/service_protocol.h"

namespace varnock {
namespace {

const std::string kContent = VARNOCK_SAMPLE_CONTENT;

TEST(SampleContent, HomePageCarriesAllFourFields) {
  const HomePageFields fields = homePageFields(textFromBytes(readFile(kContent + "/index.html")));
  // rfind from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(fields.updateUrl.rfind("http://", 0), 0u) << fields.updateUrl;
  EXPECT_FALSE(fields.updateNotes.empty());
  EXPECT_FLOAT_EQ(toFloat(fields.latestVersion), 1.1f);
  EXPECT_FALSE(fields.noticeLine.empty());
  EXPECT_EQ(fields.noticeLine.find('\n'), Text::npos);
}

TEST(SampleContent, SupportersListHasRecordsOfSixFields) {
  // Read as the program's matcher reads it: characters, not bytes, case ignored, lazy groups.
  const std::string utf8 = gbkToUtf8(textFromBytes(readFile(kContent + "/test/mx.txt")));
  // Matching the raw GBK would split inside characters, since the second byte of a GBK character
  // can be the code of A or a. In UTF-8 those bytes stand only for the letters.
  // "ASDxAbAcAdAeAfASD" gives x, b, c, d, e, f.
  const std::regex record("ASD(.*?)A(.*?)A(.*?)A(.*?)A(.*?)A(.*?)ASD", std::regex::icase);
  std::vector<std::vector<std::string>> records;
  for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), record);
       it != std::sregex_iterator(); ++it) {
    std::vector<std::string> fields;
    for (int group = 1; group <= 6; ++group) {
      fields.push_back((*it)[group].str());
    }
    records.push_back(fields);
  }
  // Without this, a list in which nothing matched would pass the loop below.
  ASSERT_GE(records.size(), 3u);
  for (const auto& fields : records) {
    for (const std::string& field : fields) {
      EXPECT_FALSE(field.empty()) << "a field that holds a letter a splits the record";
    }
    EXPECT_GT(toInt(fields[2]), 0) << fields[2];
  }
}

TEST(SampleContent, MusicIsASequenceOfMpegFrames) {
  const Bytes music = readFile(kContent + "/test/1.MP3");
  ASSERT_GE(music.size(), 96u * 10);
  ASSERT_EQ(music.size() % 96, 0u);
  // Each frame is taken to be exactly 96 bytes, so the header must return at every multiple of 96.
  // One extra byte in front would shift all of them and fail at 0.
  for (std::size_t at = 0; at < music.size(); at += 96) {
    ASSERT_EQ(music.view().substr(at, 4), "\xFF\xFB\x14\xC0") << "frame at " << at;
  }
}

}  // namespace
}  // namespace varnock
