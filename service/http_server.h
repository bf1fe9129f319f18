// httplib's request parsing and routing, with connection handling of its own: the worker threads
// wait together on one epoll set, read whatever a connection has received without blocking, and
// take up a request only once its whole head has arrived. A client that sends a byte a second
// therefore holds no worker, and a head that takes too long or grows too large is cut off.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "service/quick_page.h"

namespace varnock::service {

struct HttpLimits {
  int workers = 8;
  // From the first byte of a request to the end of its head and body.
  std::chrono::milliseconds headTimeout{10000};
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds keepAliveTimeout{5000};
  // Writing a request's answer.
  std::chrono::milliseconds ioTimeout{10000};
  std::size_t maxHeadBytes = 8192;
  std::size_t maxRequestLineBytes = 4096;
  // A request's body is read whole before a worker takes the request up.
  std::size_t maxBodyBytes = 64 * 1024;
  int maxRequestsPerConnection = 10000;
  std::size_t maxConnections = 20000;
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(HttpLimits limits);
  ~HttpServer() override;

  // Binds as httplib does, with a listen queue long enough for bursts of new connections.
  [[nodiscard]] int bindAnyPort(const std::string& address);
  [[nodiscard]] bool bindPort(const std::string& address, int port);
  // Serves until halt(); false when it could not serve at all.
  bool serve();
  // Ends serve(), whether or not it has begun to listen yet. Any thread.
  void halt();

  // Serves page: its plain requests straight from their bytes, the others through httplib as
  // a GET route (the first route, if set first). One such page; set before serving.
  void setQuickPage(QuickPage page);

  // Answers the requests in bytes as if they had come on one connection from peer, and
  // returns everything written back. For tests and the fuzzer; no socket is involved.
  std::string answerBytes(const std::string& bytes, const std::string& peer);

  struct Connection;

 private:
  bool process_and_close_socket(socket_t sock) override;

  void workerLoop();
  // The connection's event: reads what arrived and serves every whole request in it. False
  // when the connection is done with and must go.
  bool onReadable(Connection& connection, std::uint32_t events);
  // Answers one whole request, the quick page's way when it can, else httplib's; closes says
  // whether the connection ends after it. False when the answer could not be given.
  bool answer(std::string_view request, const std::string& peer, httplib::Stream& stream,
              bool closeAfter, bool& closes);
  // Waits for the connection's next event again, with a deadline for it.
  void rearm(Connection& connection);
  void forget(Connection& connection);
  // Cuts connections whose deadline has passed; they end in their own next event.
  void sweep();
  void stopThreads();

  HttpLimits limits_;
  std::unique_ptr<QuickAnswerer> quick_;
  int epoll_ = -1;
  // Readable from the moment the server stops, waking every worker.
  int stopFd_ = -1;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::int64_t> nextSweep_{0};

  // Every open connection. A connection is touched only by the one worker its event went to
  // (one-shot events); the sweep, under the mutex, only cuts idle ones. The mutex guards the
  // map, which changes as connections come and go, not as requests are served.
  std::mutex mutex_;
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::atomic<std::size_t> openConnections_{0};
};

}  // namespace varnock::service
