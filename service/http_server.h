// httplib's request parsing and routing, with connection handling of its own: connections wait
// in one epoll thread until a whole request head has arrived, and only then does a worker
// thread take the request. A client that sends a byte a second therefore holds no worker,
// and a head that takes too long or grows too large is cut off.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace varnock::service {

struct HttpLimits {
  int workers = 8;
  // From the first byte of a request to the end of its head.
  std::chrono::milliseconds headTimeout{10000};
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds keepAliveTimeout{5000};
  // Reading a request's body and writing its answer.
  std::chrono::milliseconds ioTimeout{10000};
  std::size_t maxHeadBytes = 8192;
  std::size_t maxRequestLineBytes = 4096;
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

  // Answers the requests in bytes as if they had come on one connection from peer, and
  // returns everything written back. For tests and the fuzzer; no socket is involved.
  std::string answerBytes(const std::string& bytes, const std::string& peer);

  struct Connection;

 private:
  bool process_and_close_socket(socket_t sock) override;

  void reactorLoop();
  void workerLoop();
  void serveOne(std::unique_ptr<Connection> connection);
  // Hands a connection to the reactor: it waits there for its next request head.
  void await(std::unique_ptr<Connection> connection);
  void wake();
  void stopThreads();

  HttpLimits limits_;
  int epoll_ = -1;
  int wakeFd_ = -1;
  std::thread reactor_;
  std::vector<std::thread> workers_;

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  bool stopping_ = false;
  std::deque<std::unique_ptr<Connection>> ready_;     // heads complete, for the workers
  std::deque<std::unique_ptr<Connection>> arriving_;  // for the reactor to watch
  // Owned by the reactor thread only.
  std::unordered_map<int, std::unique_ptr<Connection>> waiting_;
  std::atomic<std::size_t> openConnections_{0};
};

}  // namespace varnock::service
