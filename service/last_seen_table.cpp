#include "service/last_seen_table.h"

#include <utility>

namespace varnock::service {

namespace {
constexpr std::size_t kFirstSlots = 1024;
}

LastSeenTable::LastSeenTable() : slots_(kFirstSlots, Slot{}), mask_(kFirstSlots - 1) {}

std::size_t LastSeenTable::slotOf(const ClientKey& key) const {
  std::size_t at = home(key);
  while (slots_[at].at != kFree && !(slots_[at].key == key)) {
    at = (at + 1) & mask_;
  }
  return at;
}

void LastSeenTable::see(const ClientKey& key, std::int64_t at) {
  std::size_t slot = slotOf(key);
  if (slots_[slot].at == kFree) {
    // At most three quarters full keeps the runs short; doubling keeps growth's cost per
    // client constant.
    if ((size_ + 1) * 4 > slots_.size() * 3) {
      grow();
      slot = slotOf(key);
    }
    slots_[slot].key = key;
    ++size_;
  }
  slots_[slot].at = at;
}

void LastSeenTable::forgetIfLastSeenAt(const ClientKey& key, std::int64_t at) {
  const std::size_t slot = slotOf(key);
  if (slots_[slot].at != kFree && slots_[slot].at == at) {
    removeAt(slot);
  }
}

void LastSeenTable::removeAt(std::size_t hole) {
  for (std::size_t next = (hole + 1) & mask_; slots_[next].at != kFree; next = (next + 1) & mask_) {
    // The entry at next moves into the hole unless its home lies after the hole, between the
    // two: a lookup starting at its home would then no longer pass the hole.
    const std::size_t fromHome = (next - home(slots_[next].key)) & mask_;
    if (fromHome >= ((next - hole) & mask_)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole].at = kFree;
  --size_;
}

void LastSeenTable::grow() {
  LargeArray<Slot> old(slots_.size() * 2, Slot{});
  std::swap(old, slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.at != kFree) {
      slots_[slotOf(slot.key)] = slot;
    }
  }
}

}  // namespace varnock::service
