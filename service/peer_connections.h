// The connections each peer address holds open, against a bound per address, so that one
// address that opens connections and sends nothing cannot starve everyone else.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/client_key.h"

namespace varnock::service {

class PeerConnections {
 public:
  // unlimited: addresses held to no bound (proxies that carry many clients).
  PeerConnections(std::size_t perPeer, const std::vector<std::string>& unlimited);

  // Counts a new connection from peer; false, counting nothing, when peer is at its bound.
  [[nodiscard]] bool admit(const ClientKey& peer);
  // A connection that admit counted has ended.
  void release(const ClientKey& peer);

 private:
  struct KeyHash {
    std::size_t operator()(const ClientKey& key) const { return clientKeyHash(key); }
  };
  const std::size_t perPeer_;
  std::vector<ClientKey> unlimited_;
  std::mutex mutex_;
  std::unordered_map<ClientKey, std::size_t, KeyHash> open_;
};

}  // namespace varnock::service
