/*
 * Keeps a count per limited peer, raised by admit and lowered by release, in a map that drops a
 * peer when its last connection ends. The unlimited list is read without the mutex because only
 * the constructor writes it.
 */
#include "service/peer_connections.h"

#include <algorithm>

namespace varnock::service {

PeerConnections::PeerConnections(std::size_t perPeer, const std::vector<std::string>& unlimited)
    : perPeer_(perPeer) {
  for (const std::string& address : unlimited) {
    unlimited_.push_back(clientKey(address));
  }
}

bool PeerConnections::admit(const ClientKey& peer) {
  if (std::find(unlimited_.begin(), unlimited_.end(), peer) != unlimited_.end()) {
    return true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t& open = open_[peer];
  if (open >= perPeer_) {
    // Zero means that open_[peer] has just made this entry, as happens when perPeer_ is 0; a
    // refused peer must not leave one behind.
    if (open == 0) {
      open_.erase(peer);
    }
    return false;
  }
  ++open;
  return true;
}

void PeerConnections::release(const ClientKey& peer) {
  if (std::find(unlimited_.begin(), unlimited_.end(), peer) != unlimited_.end()) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = open_.find(peer);
  if (found != open_.end() && --found->second == 0) {
    open_.erase(found);
  }
}

}  // namespace varnock::service
