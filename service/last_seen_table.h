// When each client was last seen, in one flat array: open addressing with linear probing, so a
// lookup reads one or two neighbouring slots and no client has memory of its own. Removal
// shifts the entries behind the hole back, so no markers of removed entries pile up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "service/client_key.h"
#include "service/large_array.h"

namespace varnock::service {

class LastSeenTable {
 public:
  // The one time no entry can hold; it marks a free slot.
  static constexpr std::int64_t kFree = std::numeric_limits<std::int64_t>::min();

  LastSeenTable();

  // Records that key was seen at (never kFree).
  void see(const ClientKey& key, std::int64_t at);
  // Removes key if it was last seen at exactly that time.
  void forgetIfLastSeenAt(const ClientKey& key, std::int64_t at);
  [[nodiscard]] std::size_t size() const { return size_; }
  // Asks the processor to fetch the slot where key's lookup starts, so that a lookup soon
  // after finds it in the cache instead of waiting for memory.
  void prefetch(const ClientKey& key) const { __builtin_prefetch(&slots_[home(key)]); }

 private:
  struct Slot {
    ClientKey key;
    std::int64_t at = kFree;
  };

  [[nodiscard]] std::size_t home(const ClientKey& key) const {
    return static_cast<std::size_t>(clientKeyHash(key)) & mask_;
  }
  // The slot holding key, or the free slot where it would go.
  [[nodiscard]] std::size_t slotOf(const ClientKey& key) const;
  void removeAt(std::size_t hole);
  // Twice the slots; the entries are placed anew.
  void grow();

  LargeArray<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace varnock::service
