/*
 * Checks when an owning handle wrapper calls its close function, and with which handle. The close
 * functions only append to global lists, so a test can compare exactly what was closed and in what
 * order. The fixture empties both lists before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/unique_handle.h"

namespace varnock {
namespace {

std::vector<int*> g_closed;
void recordClose(int* h) { g_closed.push_back(h); }

std::vector<std::intptr_t> g_closedNumbers;
void recordNumberClose(std::intptr_t h) { g_closedNumbers.push_back(h); }

using Owner = UniqueHandle<int*, recordClose>;
// A handle type whose "none" is -1, as CreateFile's is.
using MinusOneOwner = UniqueHandle<int*, recordClose, -1>;
using NumberOwner = UniqueHandle<std::intptr_t, recordNumberClose, -1>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_closed.clear();
    g_closedNumbers.clear();
  }
  int a_ = 0;
  int b_ = 0;
};

TEST_F(UniqueHandleTest, ClosesOnceWhenTheLastOwnerGoes) {
  {
    // Ownership passes from first to second to third. Only third still owns &a_ at the closing
    // brace, so the two emptied owners must add nothing to the list.
    Owner first(&a_);
    Owner second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), &a_);
    Owner third;
    third = std::move(second);
    EXPECT_TRUE(g_closed.empty());
  }
  EXPECT_EQ(g_closed, std::vector<int*>{&a_});
}

TEST_F(UniqueHandleTest, AssignmentAndResetCloseTheOldHandle) {
  Owner owner(&a_);
  // The temporary has given up &b_ by the time it is destroyed, so the replaced &a_ is the only
  // entry.
  owner = Owner(&b_);
  EXPECT_EQ(g_closed, std::vector<int*>{&a_});
  owner.reset();
  EXPECT_EQ(g_closed, (std::vector<int*>{&a_, &b_}));
  EXPECT_FALSE(owner);
  owner.reset();  // nothing owned: nothing closed
  EXPECT_EQ(g_closed.size(), 2u);
}

TEST_F(UniqueHandleTest, ReleaseGivesUpOwnership) {
  int* raw = nullptr;
  {
    Owner owner(&a_);
    raw = owner.release();
  }
  EXPECT_EQ(raw, &a_);
  EXPECT_TRUE(g_closed.empty());
}

TEST_F(UniqueHandleTest, NoneValueIsNeverClosed) {
  {
    MinusOneOwner none;
    EXPECT_FALSE(none.valid());
    MinusOneOwner nullIsAHandleHere(nullptr);  // for this type null is a real value
    EXPECT_TRUE(nullIsAHandleHere.valid());
    NumberOwner number(42);
    NumberOwner noNumber(-1);
    EXPECT_FALSE(noNumber.valid());
  }
  // One entry in each list: null and 42 were real handles, while the owners holding -1 closed
  // nothing.
  EXPECT_EQ(g_closed, std::vector<int*>{nullptr});
  EXPECT_EQ(g_closedNumbers, std::vector<std::intptr_t>{42});
}

}  // namespace
}  // namespace varnock
