#include "service/client_key.h"

#include <arpa/inet.h>

#include <cstring>

namespace varnock::service {

namespace {

std::uint64_t bigEndian64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) {
    value = value << 8 | bytes[i];
  }
  return value;
}

// Dotted decimal, as the service's canonical addresses are, read without a copy; false for
// anything else (which inet_pton then judges).
bool parseDottedQuad(std::string_view text, std::uint32_t& address) {
  address = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == text.size() || text[at] != '.') {
        return false;
      }
      ++at;
    }
    const std::size_t first = at;
    unsigned value = 0;
    while (at < text.size() && at - first < 3 && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    }
    if (at == first || value > 255 || (text[first] == '0' && at - first > 1)) {
      return false;
    }
    address = address << 8 | value;
  }
  return at == text.size();
}

}  // namespace

ClientKey clientKey(std::string_view client) {
  if (std::uint32_t v4 = 0; parseDottedQuad(client, v4)) {
    return ClientKey{0, 0xFFFF00000000u | v4};
  }
  char text[INET6_ADDRSTRLEN];
  if (client.size() < sizeof text) {
    std::memcpy(text, client.data(), client.size());
    text[client.size()] = '\0';
    in_addr v4{};
    if (inet_pton(AF_INET, text, &v4) == 1) {
      return ClientKey{0, 0xFFFF00000000u | ntohl(v4.s_addr)};
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text, &v6) == 1) {
      return ClientKey{bigEndian64(v6.s6_addr), bigEndian64(v6.s6_addr + 8)};
    }
  }
  // FNV-1a, then mixed: two texts share a key only by a 64-bit accident.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : client) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  }
  return ClientKey{0x0100000000000000u, clientKeyHash(ClientKey{0, hash})};
}

}  // namespace varnock::service
