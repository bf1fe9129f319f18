/*
 * Feeds small texts to supporterRows and checks the outcome and rows it returns. A record sits
 * between two ASD marks with its six fields divided by the letter A; the row puts a running number
 * in front, which makes seven cells.
 */
#include "app/supporters_list.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(SupportersList, RecordsBecomeNumberedRowsInFileOrder) {
  const SupporterRows list = supporterRows(
      "ASD张三A138****5678A50A微信A2024-03-05A软件很好用ASD\r\n"
      "comment line\r\n"
      "ASD李四A159****2233A20A支付宝A2024-03-12A谢谢ASD\r\n"
      "asd王五A137****9001A100A微信A2024-04-01A希望更新asd\r\n");
  ASSERT_EQ(list.outcome, SupportersOutcome::Rows);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0], (std::array<Text, 7>{"1", "张三", "138****5678", "50", "微信",
                                               "2024-03-05", "软件很好用"}));
  // The comment line between the records takes no number, so the second record is row 2.
  EXPECT_EQ(list.rows[1][0], "2");
  EXPECT_EQ(list.rows[1][1], "李四");
  EXPECT_EQ(list.rows[2][0], "3");
  EXPECT_EQ(list.rows[2][6], "希望更新") << "delimiters in any case";
}

TEST(SupportersList, EmptyFieldsAndLettersThatSplitAField) {
  const SupporterRows empty = supporterRows("ASDAAAAAASD");
  ASSERT_EQ(empty.rows.size(), 1u);
  EXPECT_EQ(empty.rows[0], (std::array<Text, 7>{"1", "", "", "", "", "", ""}));
  // A small a in a name ends the field there; the later fields shift by one.
  const SupporterRows split = supporterRows("ASDanaA1A2A3A4A5ASD");
  ASSERT_EQ(split.rows.size(), 1u);
  EXPECT_EQ(split.rows[0][1], "");
  // The a before n closes an empty name, so n lands in the second field.
  EXPECT_EQ(split.rows[0][2], "n");
}

TEST(SupportersList, NoRecordIsReportedAsSuch) {
  EXPECT_EQ(supporterRows("").outcome, SupportersOutcome::NoRecord);
  // Five fields have four dividers before the closing mark; a record needs five.
  EXPECT_EQ(supporterRows("ASD only five A1A2A3A4ASD").outcome, SupportersOutcome::NoRecord);
  EXPECT_TRUE(supporterRows("").rows.empty());
}

}  // namespace
}  // namespace varnock
