// The HTTP server on Boost.Asio: one event loop per worker thread, each with the connections
// it was handed. Reads and writes never block a thread, so a client that sends a byte a second
// holds no worker; a request is answered once it is whole, within the limits' bounds of size
// and time, and every connection that passes its deadline is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/http_exchange.h"
#include "service/http_limits.h"

namespace varnock::service {

class HttpServer {
 public:
  // routes outlives the server.
  HttpServer(HttpLimits limits, HttpRoutes& routes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on address (an address or a host name) and port, 0 for one the system picks.
  // The port listened on, or 0 when it cannot listen.
  [[nodiscard]] int bind(const std::string& address, int port);
  // Serves until halt(); false when it could not serve at all.
  bool serve();
  // Ends serve(), whether or not it has begun yet. Any thread.
  void halt();

  // Answers the requests in bytes as if they had come on one connection from peer, which then
  // stopped sending, and returns everything written back. No socket: for tests and the fuzzer.
  std::string answerBytes(const std::string& bytes, const std::string& peer);

  [[nodiscard]] std::size_t openConnections() const;
  // Answers given so far, by status, the statuses in order.
  [[nodiscard]] std::vector<std::pair<int, std::uint64_t>> answersByStatus() const;

  // The server's insides, known to its source file alone.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace varnock::service
