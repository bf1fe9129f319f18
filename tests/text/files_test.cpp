#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text/files.h"

namespace varnock {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A fresh, ASCII-named folder for one test; removed afterwards with everything in it.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folderPath_ =
        std::filesystem::temp_directory_path() / (std::string("varnock-text-") + info->name());
    std::error_code ignored;
    std::filesystem::remove_all(folderPath_, ignored);
    ASSERT_TRUE(std::filesystem::create_directories(folderPath_));
    folder_ = folderPath_.string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folderPath_, ignored);
  }

  // Path of a name (GBK bytes) inside the folder.
  std::string path(const std::string& name) const { return folder_ + kSeparator + name; }

  // Number of entries in the folder, so that left-over temporary files show up.
  std::size_t entryCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folderPath_)) ++n;
    return n;
  }

  std::filesystem::path folderPath_;
  std::string folder_;
};

TEST_F(FilesTest, RoundTripUnderAChineseName) {
  const std::string name = "工程量计算表格.txt";
  const char raw[] = "a\0b\r\n中文\xFF";
  const Bytes content(raw, sizeof raw - 1);  // zero byte and all
  ASSERT_TRUE(writeFile(path(name), content));
  EXPECT_TRUE(fileExists(path(name)));
  EXPECT_EQ(readFile(path(name)), content);
  EXPECT_EQ(entryCount(), 1u);
#ifdef _WIN32
  // The name on disk is the Chinese name, not its GBK bytes read in another code page.
  EXPECT_TRUE(std::filesystem::exists(folderPath_ / L"工程量计算表格.txt"));
#else
  EXPECT_TRUE(std::filesystem::exists(folderPath_ / name));
#endif
}

TEST_F(FilesTest, WriteReplacesAndEmptyContentIsAFile) {
  ASSERT_TRUE(writeFile(path("a.txt"), "a much longer first content"));
  ASSERT_TRUE(writeFile(path("a.txt"), "short"));
  EXPECT_EQ(readFile(path("a.txt")), "short");
  ASSERT_TRUE(writeFile(path("a.txt"), ""));
  EXPECT_TRUE(fileExists(path("a.txt")));
  EXPECT_EQ(readFile(path("a.txt")), "");
  Bytes read = "old";
  EXPECT_TRUE(tryReadFile(path("a.txt"), read));  // an empty file reads as empty, successfully
  EXPECT_EQ(read, "");
  EXPECT_EQ(entryCount(), 1u);
}

TEST_F(FilesTest, FailuresAreReportedAndLeaveNothingBehind) {
  const std::string missingFolder = path("missing") + kSeparator + "x.txt";
  EXPECT_FALSE(writeFile(missingFolder, "data"));
  EXPECT_FALSE(fileExists(missingFolder));

  // A folder cannot be replaced by a file; the folder and its content survive.
  ASSERT_TRUE(std::filesystem::create_directory(folderPath_ / "sub"));
  ASSERT_TRUE(writeFile(path("sub") + kSeparator + "keep.txt", "kept"));
  EXPECT_FALSE(writeFile(path("sub"), "data"));
  EXPECT_EQ(readFile(path("sub") + kSeparator + "keep.txt"), "kept");
  EXPECT_FALSE(fileExists(path("sub")));  // a folder is not a file
  EXPECT_EQ(entryCount(), 1u);            // no temporary file left over

  EXPECT_EQ(readFile(path("absent.txt")), "");
  EXPECT_EQ(readFile(path("sub")), "");
  Bytes untouched = "kept";
  EXPECT_FALSE(tryReadFile(path("absent.txt"), untouched));
  EXPECT_FALSE(tryReadFile(path("sub"), untouched));
  EXPECT_EQ(untouched, "kept");
  EXPECT_FALSE(fileExists(path("absent.txt")));
}

TEST_F(FilesTest, CopyOverwritesTheTarget) {
  const std::string from = path("源.xlsx");
  const std::string to = path("工程量计算表格.xlsx");
  const Bytes content(100000, '\x5A');
  ASSERT_TRUE(writeFile(from, content));
  ASSERT_TRUE(writeFile(to, "older and different"));
  ASSERT_TRUE(copyFile(from, to));
  EXPECT_EQ(readFile(to), content);
  EXPECT_EQ(readFile(from), content);

  EXPECT_FALSE(copyFile(path("absent.xlsx"), to));
  EXPECT_EQ(readFile(to), content);  // a failed copy leaves the target alone
  EXPECT_FALSE(copyFile(from, path("missing") + kSeparator + "x.xlsx"));
  EXPECT_EQ(entryCount(), 2u);
}

TEST_F(FilesTest, RenameReplacesTheTargetAndFailsWithoutTheSource) {
  const std::string from = path("图集.pdf.part");
  const std::string to = path("图集.pdf");
  ASSERT_TRUE(writeFile(from, "whole"));
  ASSERT_TRUE(writeFile(to, "older"));
  ASSERT_TRUE(renameFile(from, to));
  EXPECT_EQ(readFile(to), "whole");
  EXPECT_FALSE(fileExists(from));

  EXPECT_FALSE(renameFile(from, to));
  EXPECT_EQ(readFile(to), "whole");
  EXPECT_EQ(entryCount(), 1u);
}

TEST(ProgramFolder, HoldsTheRunningProgramWithoutTrailingSeparator) {
  const Text folder = programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), kSeparator);
  EXPECT_TRUE(fileExists(folder + kSeparator + VARNOCK_TEST_PROGRAM_NAME)) << folder;
}

}  // namespace
}  // namespace varnock
