/*
 * Covers the path of a mark file from its name to the log: the extension decides whether it may be
 * copied, a plan for export or import pairs that decision with source and target paths, and the
 * outcome of the copy selects the message. The plans are checked purely as texts; no file is
 * touched here.
 */
#include "tools/marks/mark_rules.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// The extension is whatever follows the last point, and it must equal "gcrx" in full and in lower
// case. "a.gcrx.bak" therefore counts as "bak", and a trailing line break is enough to spoil a
// match.
TEST(MarkRules, ExtensionAndMarkFile) {
  const struct {
    const char* name;
    const char* extension;
    bool mark;
  } cases[] = {
      {"plan.gcrx", "gcrx", true},  {"plan.GCRX", "GCRX", false},
      {"plan.Gcrx", "Gcrx", false}, {"notes.txt", "txt", false},
      {"gcrx", "gcrx", true},  // no point: the name is its own extension
      {"plan", "plan", false},      {"plan.", "", false},
      {"a.b.gcrx", "gcrx", true},   {"a.gcrx.bak", "bak", false},
      {"图纸.gcrx", "gcrx", true},  {"plan.gcrx\r\n", "gcrx\r\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extensionOf(c.name), c.extension) << c.name;
    EXPECT_EQ(isMarkFile(c.name), c.mark) << c.name;
  }
}

TEST(MarkRules, ExportPlan) {
  const std::string data = "C:\\Users\\u\\Documents\\CADReader";
  const std::string desktop = "C:\\Users\\u\\Desktop\\";
  // The data folder comes without a closing backslash and the desktop folder with one, yet each
  // expected path has exactly one separator before the name.
  const MarkExportPlan mark = planMarkExport(data, desktop, "plan.gcrx");
  EXPECT_TRUE(mark.copy);
  EXPECT_EQ(mark.source, "C:\\Users\\u\\Documents\\CADReader\\plan.gcrx");
  EXPECT_EQ(mark.target, "C:\\Users\\u\\Desktop\\plan.gcrx");
  // Refused names still fill the two hidden boxes.
  const MarkExportPlan other = planMarkExport(data, desktop, "notes.txt");
  EXPECT_FALSE(other.copy);
  EXPECT_EQ(other.source, "C:\\Users\\u\\Documents\\CADReader\\notes.txt");
  EXPECT_EQ(other.target, "C:\\Users\\u\\Desktop\\notes.txt");
  // The documents folder ends in a backslash but the result does not, which is the form the plans
  // above take.
  EXPECT_EQ(markDataFolder("C:\\Users\\u\\Documents\\"), data);
}

// The name starts after the last "\\" or "/", and the extension is taken from that name. Were the
// 0x5C inside the double-byte character taken for a separator, the last row would yield the name
// ".gcrx" and still be copied, under the wrong name.
TEST(MarkRules, ImportPlanFromDroppedText) {
  const std::string data = "C:\\docs\\CADReader";
  const struct {
    const char* dropped;
    bool copy;
    const char* name;
    const char* extension;
  } cases[] = {
      {"D:\\share\\plan.gcrx", true, "plan.gcrx", "gcrx"},
      {"D:\\share\\gcrx", true, "gcrx", "gcrx"},
      {"D:\\share\\a.b.gcrx", true, "a.b.gcrx", "gcrx"},
      {"D:\\share\\plan.GCRX", false, "plan.GCRX", "GCRX"},
      {"plan.gcrx", true, "plan.gcrx", "gcrx"},
      // Two files at once: the text ends in a line break and never matches.
      {"D:\\a.gcrx\r\nD:\\b.gcrx\r\n", false, "b.gcrx\r\n", "gcrx\r\n"},
      // A "/" inside the name would lead out of the data folder.
      {"D:\\share/../../x.gcrx", true, "x.gcrx", "gcrx"},
      // 0x5C is also a GBK trail byte: inside the character 0xD5 0x5C it is no separator.
      {"D:\\\xD5\x5C.gcrx", true, "\xD5\x5C.gcrx", "gcrx"},
  };
  for (const auto& c : cases) {
    const MarkImportPlan plan = planMarkImport(data, c.dropped);
    EXPECT_EQ(plan.copy, c.copy) << c.dropped;
    EXPECT_EQ(plan.name, c.name) << c.dropped;
    EXPECT_EQ(plan.extension, c.extension) << c.dropped;
    // The dropped text is kept unchanged even when it holds two paths, so copy has to be tested
    // before source is used.
    EXPECT_EQ(plan.source, c.dropped);
    EXPECT_EQ(plan.target, data + "\\" + c.name) << c.dropped;
  }
}

// Each message opens with two line breaks, which set it apart from text before it. The name goes
// in as it is, so "b.gcrx\r\n" breaks the line ahead of the comma. A failed copy names the
// destination: the desktop for export, the data folder for import.
TEST(MarkRules, LogTexts) {
  const struct {
    std::string got;
    const char* expected;
  } cases[] = {
      {markExportLogText("plan.gcrx", MarkOutcome::Copied),
       "\r\n\r\nplan.gcrx，导出成功！请到桌面查看！"},
      {markExportLogText("notes.txt", MarkOutcome::NotMarkFile),
       "\r\n\r\nnotes.txt，导出失败！请确认后缀是不是.gcrx！"},
      {markExportLogText("plan.gcrx", MarkOutcome::CopyFailed),
       "\r\n\r\nplan.gcrx，导出失败！文件无法复制到桌面！"},
      {markImportLogText("plan.gcrx", MarkOutcome::Copied),
       "\r\n\r\nplan.gcrx，导入成功！请从新打开图纸查看。"},
      {markImportLogText("b.gcrx\r\n", MarkOutcome::NotMarkFile),
       "\r\n\r\nb.gcrx\r\n，导入失败！请确认后缀是不是.gcrx！"},
      {markImportLogText("plan.gcrx", MarkOutcome::CopyFailed),
       "\r\n\r\nplan.gcrx，导入失败！文件无法复制到数据文件夹！"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

}  // namespace
}  // namespace varnock
