/*
 * Finds the client by walking back from the connection's peer through the forwarded addresses for
 * as long as they belong to trusted proxies. canonicalAddress() reduces an address to the text
 * inet_ntop writes, so that looking it up in trustedProxies is plain string equality. The headers
 * count only once the peer itself is found trusted, because otherwise a sender could name whatever
 * client it liked.
 */
#include "service/client_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace varnock::service {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isTrusted(const std::string& address, const std::vector<std::string>& trustedProxies) {
  return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
}

}  // namespace

std::string canonicalAddress(const std::string& text) {
  const std::string address = trimmed(text);
  if (address.empty() || address.size() >= INET6_ADDRSTRLEN) {
    return {};
  }
  char canonical[INET6_ADDRSTRLEN];
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    return inet_ntop(AF_INET, &v4, canonical, sizeof canonical);
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    return inet_ntop(AF_INET6, &v6, canonical, sizeof canonical);
  }
  return {};
}

std::string clientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::string& realIp,
                          const std::vector<std::string>& trustedProxies) {
  const std::string peerAddress = canonicalAddress(peer);
  if (peerAddress.empty() || !isTrusted(peerAddress, trustedProxies)) {
    // A peer that is no address is returned as it came, not as empty text.
    return peerAddress.empty() ? peer : peerAddress;
  }
  std::string chain;
  for (const std::string& line : forwardedFor) {
    chain += chain.empty() ? line : "," + line;
  }
  if (!chain.empty()) {
    // Right to left: each trusted proxy appended the address it received from.
    for (std::size_t end = chain.size();;) {
      const std::size_t comma = chain.rfind(',', end - 1);
      const std::size_t begin = comma == std::string::npos ? 0 : comma + 1;
      const std::string address = canonicalAddress(chain.substr(begin, end - begin));
      if (address.empty()) {
        break;  // a hop that is not an address: nothing left of it can be trusted
      }
      if (!isTrusted(address, trustedProxies)) {
        return address;
      }
      if (comma == std::string::npos || comma == 0) {
        break;
      }
      end = comma;
    }
  }
  const std::string real = canonicalAddress(realIp);
  return real.empty() ? peerAddress : real;
}

}  // namespace varnock::service
