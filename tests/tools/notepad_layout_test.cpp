#include "tools/notepad/notepad_layout.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(NotepadLayout, ControlsFollowTheOuterSize) {
  const struct {
    int width, height;
    NotepadLayout expected;
  } cases[] = {
      {342, 396, {324, 306, 316, 262, 316}},
      {600, 800, {582, 710, 720, 520, 720}},
      // A window shrunk below the margins gives negative sizes; the caller clamps nothing.
      {50, 60, {32, -30, -20, -30, -20}},
  };
  for (const auto& c : cases) {
    const NotepadLayout got = notepadLayout(c.width, c.height);
    EXPECT_EQ(got.editWidth, c.expected.editWidth) << c.width << "x" << c.height;
    EXPECT_EQ(got.editHeight, c.expected.editHeight) << c.width << "x" << c.height;
    EXPECT_EQ(got.checkTop, c.expected.checkTop) << c.width << "x" << c.height;
    EXPECT_EQ(got.buttonLeft, c.expected.buttonLeft) << c.width << "x" << c.height;
    EXPECT_EQ(got.buttonTop, c.expected.buttonTop) << c.width << "x" << c.height;
  }
}

TEST(NotepadLayout, NotesFileNamedByDateTime) {
  EXPECT_EQ(notesFilePath("C:\\Users\\u\\Desktop\\", "2024年3月5日9时7分12秒"),
            "C:\\Users\\u\\Desktop\\2024年3月5日9时7分12秒.txt");
  // No desktop folder: the name alone, relative to the current folder.
  EXPECT_EQ(notesFilePath("", "2024年3月5日"), "2024年3月5日.txt");
}

}  // namespace
}  // namespace varnock
