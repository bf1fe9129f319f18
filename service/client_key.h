// A client of the online count as sixteen bytes, so that the tracker keeps no text per client.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnock::service {

struct ClientKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const ClientKey&, const ClientKey&) = default;
};

// An IPv6 address as its 128 bits; an IPv4 address as the IPv4-mapped IPv6 address, so both
// spellings of one address are one client. Any other text is hashed into 100::/64, the
// discard-only prefix, which no peer ever has: it meets no real address.
[[nodiscard]] ClientKey clientKey(std::string_view client);

// Spreads keys over a table's slots; consecutive addresses land far apart.
[[nodiscard]] inline std::uint64_t clientKeyHash(const ClientKey& key) {
  std::uint64_t h = key.low ^ (key.high * 0x9E3779B97F4A7C15u);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 33);
}

}  // namespace varnock::service
