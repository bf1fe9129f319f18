// The mark transfer in a real window, with real files in the run's documents and desktop
// folders, and files dropped on the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/system_info.h"
#include "tests/tools/windows/window_test_support.h"
#include "text/files.h"
#include "text/text.h"
#include "app/window_table.h"

namespace varnock {
namespace {

// Mark files are copied byte for byte, zero bytes included.
constexpr char kMarkBytes[] = "GCRX\0\x01\xFF标记";
// The length is passed because the bytes hold a zero: built from the pointer alone, the string
// would end after the four letters "GCRX". The 1 taken off is the zero byte that the compiler
// appends to the literal.
const std::string kMarks(kMarkBytes, sizeof kMarkBytes - 1);

// Gives each test an open transfer window and four seeded files in the data folder. The folder
// itself is not emptied between tests, so a test that checks for a new file first removes what an
// earlier run may have left there.
class MarkTransferWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startFramework();
    documents_ = documentsFolder();
    desktop_ = desktopFolder();
    ASSERT_FALSE(documents_.empty());
    ASSERT_FALSE(desktop_.empty());
    // Joined without a separator, so documents_ has to end in a backslash, and the tests expect
    // the same of desktop_. data_ has none at its end, which is why names are added to it with
    // one.
    data_ = documents_ + "CADReader";
    ASSERT_TRUE(test::makeFolder(data_));
    for (const char* name : {"plan.gcrx", "other.GCRX", "notes.txt", "locked.gcrx"}) {
      // Each file ends in its own name, so a copy taken from the wrong file fails the content
      // check.
      ASSERT_TRUE(test::writeBytes(data_ + "\\" + name, kMarks + name));
    }
    openMarkTransferWindow();
    window_ = test::findWindow(L"MarkTransferWindow");
    ASSERT_NE(window_, nullptr);
  }

  // Runs even when an assertion in SetUp failed, hence the null check. The pumping afterwards
  // handles messages still pending from the closing before the next test opens its window.
  void TearDown() override {
    if (window_) {
      window_->destroy();
    }
    test::pumpFor(100);
  }

  std::string log() { return window_->control("编辑框3").text(); }

  bool listed(const std::string& name) {
    ui::Control& list = window_->control("文件框1");
    for (int i = 0; i < list.itemCount(); ++i) {
      if (list.itemText(i) == name) return true;
    }
    return false;
  }

  // Selects the entry before the double click, because test::doubleClick sends just the
  // notification and moves no selection. A missing name is a non-fatal failure, so the calling
  // test goes on.
  void exportListed(const std::string& name) {
    ui::Control& list = window_->control("文件框1");
    for (int i = 0; i < list.itemCount(); ++i) {
      if (list.itemText(i) == name) {
        list.setSelectedIndex(i);
        test::doubleClick(list);
        return;
      }
    }
    ADD_FAILURE() << name << " is not listed";
  }

  std::string documents_, desktop_, data_;
  ui::Window* window_ = nullptr;
};

TEST_F(MarkTransferWindowTest, ExportCopiesMarkFilesToTheDesktop) {
  EXPECT_EQ(log(), "初始化成功！");
  EXPECT_TRUE(listed("plan.gcrx"));
  EXPECT_TRUE(listed("notes.txt"));
  // A copy left on the desktop by an earlier run would let the check below pass without an export.
  test::removeFile(desktop_ + "plan.gcrx");

  exportListed("plan.gcrx");
  EXPECT_EQ(readFile(desktop_ + "plan.gcrx").view(), kMarks + "plan.gcrx");
  // The log grows with each action: every new entry follows a blank line, and the earlier ones
  // stay.
  EXPECT_EQ(log(), "初始化成功！\r\n\r\nplan.gcrx，导出成功！请到桌面查看！");
  EXPECT_EQ(window_->control("编辑框1").text(), data_ + "\\plan.gcrx");
  EXPECT_EQ(window_->control("编辑框2").text(), desktop_ + "plan.gcrx");

  // The extension is compared case-sensitively.
  for (const char* refused : {"other.GCRX", "notes.txt"}) {
    exportListed(refused);
    EXPECT_FALSE(fileExists(desktop_ + refused)) << refused;
    // The target path is shown for a refused file too, so the missing file on the desktop is what
    // proves the refusal.
    EXPECT_EQ(window_->control("编辑框2").text(), desktop_ + refused);
  }
  EXPECT_EQ(log(),
            "初始化成功！\r\n\r\nplan.gcrx，导出成功！请到桌面查看！"
            "\r\n\r\nother.GCRX，导出失败！请确认后缀是不是.gcrx！"
            "\r\n\r\nnotes.txt，导出失败！请确认后缀是不是.gcrx！");
  test::removeFile(desktop_ + "plan.gcrx");
}

// Covers a file with the right extension whose copy fails, which has a message of its own, apart
// from the one about the extension.
TEST_F(MarkTransferWindowTest, ExportThatCannotCopySaysSo) {
  // A folder of the same name on the desktop stands in the way of the copy.
  ASSERT_TRUE(test::makeFolder(desktop_ + "locked.gcrx"));
  exportListed("locked.gcrx");
  EXPECT_EQ(log(), "初始化成功！\r\n\r\nlocked.gcrx，导出失败！文件无法复制到桌面！");
  test::removeFolder(desktop_ + "locked.gcrx");
}

TEST_F(MarkTransferWindowTest, DroppedMarkFilesAreImported) {
  const std::string from = desktop_ + "共享\\";
  ASSERT_TRUE(test::makeFolder(from));
  ASSERT_TRUE(test::writeBytes(from + "shared.gcrx", kMarks + "shared"));
  ASSERT_TRUE(test::writeBytes(from + "gcrx", kMarks + "bare"));
  ASSERT_TRUE(test::writeBytes(from + "plan.gcrx", kMarks + "newer"));
  // Both names must be absent from the data folder, or leftovers could pass for imported files.
  test::removeFile(data_ + "\\shared.gcrx");
  test::removeFile(data_ + "\\gcrx");

  test::dropFiles(*window_, {from + "shared.gcrx"});
  EXPECT_EQ(readFile(data_ + "\\shared.gcrx").view(), kMarks + "shared");
  EXPECT_EQ(log(), "初始化成功！\r\n\r\nshared.gcrx，导入成功！请从新打开图纸查看。");
  EXPECT_TRUE(listed("shared.gcrx"));
  // After an import this box holds the extension, whereas after an export it holds the target
  // path.
  EXPECT_EQ(window_->control("编辑框2").text(), "gcrx");

  // A name without a point is its own extension; an older mark file is replaced.
  test::dropFiles(*window_, {from + "gcrx"});
  EXPECT_EQ(readFile(data_ + "\\gcrx").view(), kMarks + "bare");
  // SetUp wrote plan.gcrx ending in its own name, so finding "newer" at the end proves that the
  // import overwrote it.
  test::dropFiles(*window_, {from + "plan.gcrx"});
  EXPECT_EQ(readFile(data_ + "\\plan.gcrx").view(), kMarks + "newer");

  for (const char* name : {"shared.gcrx", "gcrx", "plan.gcrx"}) {
    test::removeFile(from + name);
  }
  // RemoveDirectoryW deletes empty folders only, so the files have to go first.
  test::removeFolder(from);
}

TEST_F(MarkTransferWindowTest, ImportThatCannotCopySaysSo) {
  // A folder of the same name in the data folder stands in the way of the copy.
  ASSERT_TRUE(test::makeFolder(data_ + "\\held.gcrx"));
  ASSERT_TRUE(test::writeBytes(desktop_ + "held.gcrx", kMarks));
  test::dropFiles(*window_, {desktop_ + "held.gcrx"});
  EXPECT_EQ(log(), "初始化成功！\r\n\r\nheld.gcrx，导入失败！文件无法复制到数据文件夹！");
  EXPECT_EQ(window_->control("编辑框2").text(), "gcrx");
  test::removeFile(desktop_ + "held.gcrx");
  test::removeFolder(data_ + "\\held.gcrx");
}

TEST_F(MarkTransferWindowTest, DropOfTwoFilesImportsNeither) {
  const std::string from = desktop_ + "两个\\";
  ASSERT_TRUE(test::makeFolder(from));
  ASSERT_TRUE(test::writeBytes(from + "a.gcrx", kMarks));
  ASSERT_TRUE(test::writeBytes(from + "b.gcrx", kMarks));
  test::removeFile(data_ + "\\a.gcrx");
  test::removeFile(data_ + "\\b.gcrx");

  test::dropFiles(*window_, {from + "a.gcrx", from + "b.gcrx"});
  EXPECT_FALSE(fileExists(data_ + "\\a.gcrx"));
  EXPECT_FALSE(fileExists(data_ + "\\b.gcrx"));
  // The two paths are not handled one by one: a single entry names the last file with a line break
  // behind it. The extension then reads "gcrx" plus that break, which differs from "gcrx", so
  // nothing is copied.
  EXPECT_EQ(log(), "初始化成功！\r\n\r\nb.gcrx\r\n，导入失败！请确认后缀是不是.gcrx！");
  EXPECT_EQ(window_->control("编辑框2").text(), "gcrx\r\n");

  // This file is never created; the name alone is enough for the refusal. The extension is what
  // follows the last point, so "a.gcrx.txt" counts as "txt".
  test::dropFiles(*window_, {from + "a.gcrx.txt"});
  EXPECT_NE(log().find("\r\n\r\na.gcrx.txt，导入失败！请确认后缀是不是.gcrx！"), std::string::npos);
  EXPECT_EQ(window_->control("编辑框2").text(), "txt");

  test::removeFile(from + "a.gcrx");
  test::removeFile(from + "b.gcrx");
  test::removeFolder(from);
}

}  // namespace
}  // namespace varnock
