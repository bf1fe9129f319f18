#include "service/last_seen_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

namespace varnock::service {
namespace {

// Clients come in waves, so that the table grows several times and its entries are still moving
// to the larger array while clients are seen again, forgotten and forgotten with a stale time.
// A map says what the table must hold; a forget only removes a client seen at exactly that
// time, so the size after each step checks the times kept as well as the clients.
TEST(LastSeenTable, HoldsWhatAMapHoldsWhileItGrows) {
  LastSeenTable table;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> expected;
  std::mt19937_64 random(3);
  std::int64_t now = 0;
  for (std::uint64_t population : {3000u, 800u, 20000u, 5000u, 40000u}) {
    for (int step = 0; step < 60000; ++step) {
      ++now;
      const std::uint64_t id = random() % population;
      // Half the clients are IPv4-mapped addresses, half are spread over the whole key.
      const ClientKey key = id % 2 ? ClientKey{0, 0xFFFF00000000u | id} : ClientKey{id * 7919, id};
      const auto entry = expected.find({key.high, key.low});
      switch (random() % 4) {
        case 0:
        case 1:
          table.see(key, now);
          expected[{key.high, key.low}] = now;
          break;
        case 2:  // forgotten at the time last seen
          if (entry != expected.end()) {
            table.forgetIfLastSeenAt(key, entry->second);
            expected.erase(entry);
          }
          break;
        default:  // a stale time: kept
          table.forgetIfLastSeenAt(key, entry == expected.end() ? now : entry->second - 1);
          break;
      }
      ASSERT_EQ(table.size(), expected.size()) << "step " << step << " of " << population;
    }
  }
  // Every client left is held with its time: forgetting each at that time empties the table.
  for (const auto& [key, at] : expected) {
    table.forgetIfLastSeenAt(ClientKey{key.first, key.second}, at);
  }
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace varnock::service
