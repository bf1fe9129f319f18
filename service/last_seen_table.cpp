#include "service/last_seen_table.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace varnock::service {

namespace {
constexpr std::size_t kFirstSlots = 1024;
// Slots of the smaller array moved per call. The larger array has twice the slots, so its
// entries reach three quarters of them only after at least half as many new clients as the
// smaller array has slots: any step of two or more ends the move first.
constexpr std::size_t kMovesPerCall = 4;
}  // namespace

LastSeenTable::LastSeenTable() : current_(kFirstSlots) {
  static_assert(stampOf(kFree) == kFreeStamp && stampOf(kMoved) == kMovedStamp);
}

std::size_t LastSeenTable::Slots::slotOf(const ClientKey& key) const {
  std::size_t at = home(key);
  while (slots[at].stamp != kFreeStamp && !(slots[at].key == key)) {
    at = (at + 1) & mask;
  }
  return at;
}

void LastSeenTable::Slots::removeAt(std::size_t hole) {
  for (std::size_t next = (hole + 1) & mask; slots[next].stamp != kFreeStamp;
       next = (next + 1) & mask) {
    // The entry at next moves into the hole unless its home lies after the hole, between the
    // two: a lookup starting at its home would then no longer pass the hole.
    const std::size_t fromHome = (next - home(slots[next].key)) & mask;
    if (fromHome >= ((next - hole) & mask)) {
      slots[hole] = slots[next];
      hole = next;
    }
  }
  slots[hole].stamp = kFreeStamp;
  --used;
}

void LastSeenTable::see(const ClientKey& key, std::int64_t at) {
  assert(at > kMoved);
  moveSome();
  std::size_t slot = current_.slotOf(key);
  if (current_.slots[slot].stamp == kFreeStamp) {
    if (!takeFromPrevious(key)) {
      ++size_;
    }
    // At most three quarters full keeps the runs short; doubling keeps growth's cost per
    // client constant.
    if ((current_.used + 1) * 4 > current_.slots.size() * 3) {
      // Never so while entries move (see kMovesPerCall); finishing the move keeps it sound.
      while (moving()) {
        moveSome();
      }
      previous_ = std::exchange(current_, Slots(2 * current_.slots.size()));
      nextToMove_ = 0;
      slot = current_.slotOf(key);
    }
    current_.slots[slot].key = key;
    ++current_.used;
  }
  current_.slots[slot].stamp = stampOf(at);
}

void LastSeenTable::forgetIfLastSeenAt(const ClientKey& key, std::int64_t at) {
  moveSome();
  const std::uint64_t stamp = stampOf(at);
  const std::size_t slot = current_.slotOf(key);
  if (current_.slots[slot].stamp != kFreeStamp) {
    // A client in the larger array has no entry left in the smaller one.
    if (current_.slots[slot].stamp == stamp) {
      current_.removeAt(slot);
      --size_;
    }
    return;
  }
  if (moving()) {
    const std::size_t old = previous_.slotOf(key);
    if (previous_.slots[old].stamp == stamp) {
      previous_.slots[old].stamp = kMovedStamp;
      --size_;
    }
  }
}

bool LastSeenTable::takeFromPrevious(const ClientKey& key) {
  if (!moving()) {
    return false;
  }
  Slot& old = previous_.slots[previous_.slotOf(key)];
  // A slot keeps its key once moved, so that lookups of the keys behind it still pass it.
  if (old.stamp == kFreeStamp || old.stamp == kMovedStamp) {
    return false;
  }
  old.stamp = kMovedStamp;
  return true;
}

void LastSeenTable::moveSome() {
  if (!moving()) {
    return;
  }
  const std::size_t end = std::min(nextToMove_ + kMovesPerCall, previous_.slots.size());
  for (; nextToMove_ < end; ++nextToMove_) {
    Slot& old = previous_.slots[nextToMove_];
    if (old.stamp != kFreeStamp && old.stamp != kMovedStamp) {
      const std::size_t slot = current_.slotOf(old.key);
      assert(current_.slots[slot].stamp == kFreeStamp);
      current_.slots[slot] = old;
      ++current_.used;
      old.stamp = kMovedStamp;
    }
  }
  if (nextToMove_ == previous_.slots.size()) {
    previous_ = Slots();
    nextToMove_ = 0;
  }
}

}  // namespace varnock::service
