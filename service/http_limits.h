// The bounds every connection and request of the HTTP server is held to.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace varnock::service {

struct HttpLimits {
  int workers = 8;
  // From the first byte of a request to the end of its head and body.
  std::chrono::milliseconds headTimeout{10000};
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds keepAliveTimeout{5000};
  // Writing a request's answer.
  std::chrono::milliseconds ioTimeout{10000};
  // After a refusal: how long what the client still sends is read and dropped, so that the
  // refusal reaches it instead of a reset.
  std::chrono::milliseconds lingerTimeout{2000};
  std::size_t maxHeadBytes = 8192;
  std::size_t maxRequestLineBytes = 4096;
  // A request's body is read whole before it is answered; no route reads one.
  std::size_t maxBodyBytes = 64 * 1024;
  int maxRequestsPerConnection = 10000;
  std::size_t maxConnections = 20000;
  // Connections one address may hold open at once, so that one address cannot take every
  // connection. The peers in unlimitedPeers (canonical addresses: the trusted proxies, which
  // carry many clients) are bound by maxConnections alone.
  std::size_t maxConnectionsPerPeer = 32;
  std::vector<std::string> unlimitedPeers;
};

}  // namespace varnock::service
