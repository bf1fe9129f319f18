// When each client was last seen, in one flat array: open addressing with linear probing, so a
// lookup reads one or two neighbouring slots and no client has memory of its own. Removal
// shifts the entries behind the hole back, so no markers of removed entries pile up.
//
// The table grows by doubling, and the entries move to the larger array a few slots per call
// instead of all at once: with a million clients, placing them all anew would hold up every
// request for a fifth of a second. While they move, a client is in exactly one of the two arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "service/client_key.h"
#include "service/large_array.h"

namespace varnock::service {

class LastSeenTable {
 public:
  // Two values that no time may take: a free slot, and a slot of the smaller array whose entry
  // has moved to the larger one or has been forgotten while the entries move.
  static constexpr std::int64_t kFree = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kMoved = kFree + 1;

  LastSeenTable();

  // Records that key was seen at (later than kMoved).
  void see(const ClientKey& key, std::int64_t at);
  // Removes key if it was last seen at exactly that time.
  void forgetIfLastSeenAt(const ClientKey& key, std::int64_t at);
  [[nodiscard]] std::size_t size() const { return size_; }
  // Asks the processor to fetch the slot where key's lookup starts, so that a lookup soon
  // after finds it in the cache instead of waiting for memory.
  void prefetch(const ClientKey& key) const { current_.prefetch(key); }

 private:
  // A slot keeps its time as a stamp (see stampOf) whose zero is kFree: a slot of zero bytes is
  // free, so a new array comes ready from the system instead of being written through first.
  static constexpr std::uint64_t kFreeStamp = 0;
  static constexpr std::uint64_t kMovedStamp = 1;
  static constexpr std::uint64_t stampOf(std::int64_t at) {
    return static_cast<std::uint64_t>(at) ^ (std::uint64_t{1} << 63);
  }

  struct Slot {
    ClientKey key;
    std::uint64_t stamp = kFreeStamp;
  };

  struct Slots {
    explicit Slots(std::size_t count) : slots(count, LargeArray<Slot>::Zeroed{}), mask(count - 1) {}
    Slots() = default;

    [[nodiscard]] std::size_t home(const ClientKey& key) const {
      return static_cast<std::size_t>(clientKeyHash(key)) & mask;
    }
    // The slot holding key, or the free slot where it would go.
    [[nodiscard]] std::size_t slotOf(const ClientKey& key) const;
    void removeAt(std::size_t hole);
    void prefetch(const ClientKey& key) const { __builtin_prefetch(&slots[home(key)]); }

    LargeArray<Slot> slots;
    std::size_t mask = 0;
    // Slots that are not free; kept up only for the array that takes new entries.
    std::size_t used = 0;
  };

  [[nodiscard]] bool moving() const { return previous_.slots.size() != 0; }
  // Moves the next few entries of the smaller array, and drops it once all have moved.
  void moveSome();
  // Ends key's entry in the smaller array; whether it had one.
  bool takeFromPrevious(const ClientKey& key);

  Slots current_;
  // While the entries move: the smaller array, and the next of its slots to move.
  Slots previous_;
  std::size_t nextToMove_ = 0;
  // Clients in both arrays.
  std::size_t size_ = 0;
};

}  // namespace varnock::service
