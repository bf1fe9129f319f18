#include "service/block_queue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>

namespace varnock::service {
namespace {

// Grows, sits at about one length, shrinks and empties, with blocks so small that every block
// boundary comes up often; every step is checked against std::deque.
template <std::size_t kBlockSize>
void checkAgainstDeque() {
  SCOPED_TRACE(kBlockSize);
  BlockQueue<int, kBlockSize> queue;
  std::deque<int> expected;
  std::mt19937 random(7);
  int next = 0;
  // Each phase pushes with its own odds: growing, steady, then shrinking.
  for (int pushPercent : {80, 50, 20}) {
    for (int step = 0; step < 5000; ++step) {
      if (static_cast<int>(random() % 100) < pushPercent || expected.empty()) {
        queue.push(next);
        expected.push_back(next++);
      } else {
        ASSERT_EQ(queue.front(), expected.front());
        queue.pop();
        expected.pop_front();
      }
      ASSERT_EQ(queue.size(), expected.size());
      for (std::size_t behind : {std::size_t{0}, std::size_t{1}, std::size_t{16}}) {
        const int* value = queue.behindFront(behind);
        if (behind < expected.size()) {
          ASSERT_NE(value, nullptr);
          EXPECT_EQ(*value, expected[behind]);
        } else {
          EXPECT_EQ(value, nullptr);
        }
      }
    }
  }
  while (!expected.empty()) {
    ASSERT_EQ(queue.front(), expected.front());
    queue.pop();
    expected.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

TEST(BlockQueue, KeepsOrderAcrossBlockBoundaries) {
  checkAgainstDeque<1>();
  checkAgainstDeque<3>();
  checkAgainstDeque<64>();
}

// The reason for blocks: a push that needs room adds a block and leaves every queued value
// where it was, so none is copied however long the queue is.
TEST(BlockQueue, GrowingMovesNothingQueued) {
  BlockQueue<int, 8> queue;
  queue.push(1);
  const int* oldest = &queue.front();
  for (int i = 2; i <= 1000; ++i) {
    queue.push(i);
  }
  EXPECT_EQ(&queue.front(), oldest);
  EXPECT_EQ(*queue.behindFront(999), 1000);
}

}  // namespace
}  // namespace varnock::service
