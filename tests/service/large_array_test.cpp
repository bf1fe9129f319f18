#include "service/large_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace varnock::service {
namespace {

// Sizes on both sides of the point where arrays are mapped from the system in large pages.
TEST(LargeArray, ZeroedArraysReadAsZerosAndHoldWhatIsWritten) {
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, kLargePage / 8 - 1, kLargePage / 8,
                            3 * kLargePage / 8 + 1}) {
    SCOPED_TRACE(count);
    LargeArray<std::uint64_t> array(count, LargeArray<std::uint64_t>::Zeroed{});
    ASSERT_EQ(array.size(), count);
    for (std::uint64_t value : array) {
      ASSERT_EQ(value, 0u);
    }
    if (count * 8 >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.begin()) % kLargePage, 0u);
    }
    if (count > 0) {
      array[0] = 1;
      array[count - 1] = 2;
      // Moved twice: the memory goes with the array and is released once.
      LargeArray<std::uint64_t> moved(std::move(array));
      LargeArray<std::uint64_t> other(1, LargeArray<std::uint64_t>::Unfilled{});
      other = std::move(moved);
      EXPECT_EQ(other[0], count == 1 ? 2u : 1u);
      EXPECT_EQ(other[count - 1], 2u);
    }
  }
}

}  // namespace
}  // namespace varnock::service
