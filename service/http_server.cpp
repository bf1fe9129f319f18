#include "service/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varnock::service {

using SteadyClock = std::chrono::steady_clock;

struct HttpServer::Connection {
  Connection(int socket, std::atomic<std::size_t>& open) : fd(socket), openCount(open) {
    ++openCount;
  }
  ~Connection() {
    ::close(fd);
    --openCount;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const int fd;
  std::atomic<std::size_t>& openCount;
  std::string peerIp;
  int peerPort = 0;
  // Received and not yet read by a request; may hold the start of the next request.
  std::string in;
  std::size_t scannedTo = 0;
  int served = 0;
  SteadyClock::time_point deadline;
};

namespace {

constexpr std::size_t kWriteChunk = 64 * 1024;

// Runs httplib's per-connection task at once, on the accepting thread: handing a connection
// to the reactor takes no time.
class InlineQueue final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

enum class Head { kIncomplete, kComplete, kLineTooLong, kTooLarge };

Head headState(HttpServer::Connection& c, const HttpLimits& limits) {
  const std::size_t from = c.scannedTo >= 3 ? c.scannedTo - 3 : 0;
  const std::size_t end = c.in.find("\r\n\r\n", from);
  c.scannedTo = c.in.size();
  const std::size_t lineEnd = c.in.find("\r\n");
  if ((lineEnd == std::string::npos ? c.in.size() : lineEnd) > limits.maxRequestLineBytes) {
    return Head::kLineTooLong;
  }
  if (end == std::string::npos) {
    return c.in.size() > limits.maxHeadBytes ? Head::kTooLarge : Head::kIncomplete;
  }
  return end + 4 > limits.maxHeadBytes ? Head::kTooLarge : Head::kComplete;
}

// Waits until fd is ready for events or the deadline passes.
bool waitUntil(int fd, short events, SteadyClock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd one{fd, events, 0};
    const int ready = ::poll(&one, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

// The stream httplib reads one request from and writes its answer to: the bytes the reactor
// already received first, then the socket, every wait bounded by the request's deadline.
// Writes are gathered so that an answer leaves in one send.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(HttpServer::Connection& connection, SteadyClock::time_point deadline)
      : c_(connection), deadline_(deadline) {}

  bool is_readable() const override {
    return readFrom_ < c_.in.size() || waitUntil(c_.fd, POLLIN, deadline_);
  }
  bool is_writable() const override { return waitUntil(c_.fd, POLLOUT, deadline_); }

  ssize_t read(char* ptr, size_t size) override {
    if (readFrom_ < c_.in.size()) {
      const std::size_t n = std::min(size, c_.in.size() - readFrom_);
      std::memcpy(ptr, c_.in.data() + readFrom_, n);
      readFrom_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      const ssize_t n = ::recv(c_.fd, ptr, size, 0);
      if (n >= 0) {
        return n;
      }
      if (errno == EINTR) {
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return -1;
      }
      if (!waitUntil(c_.fd, POLLIN, deadline_)) {
        return -1;
      }
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    if (out_.size() >= kWriteChunk && !flush()) {
      return -1;
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.peerIp;
    port = c_.peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      char text[INET6_ADDRSTRLEN] = "";
      if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ip = inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
      } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ip = inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
      }
    }
  }
  socket_t socket() const override { return c_.fd; }

  // Sends what is gathered and drops the bytes this request read. False when the connection
  // failed.
  bool finish() {
    c_.in.erase(0, readFrom_);
    c_.scannedTo = 0;
    readFrom_ = 0;
    return flush();
  }

 private:
  bool flush() {
    std::size_t sent = 0;
    while (sent < out_.size()) {
      const ssize_t n = ::send(c_.fd, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 waitUntil(c_.fd, POLLOUT, deadline_)) {
        continue;
      } else {
        out_.clear();
        return false;
      }
    }
    out_.clear();
    return true;
  }

  HttpServer::Connection& c_;
  SteadyClock::time_point deadline_;
  std::size_t readFrom_ = 0;
  std::string out_;
};

// The requests of answerBytes: a fixed input, the answers gathered.
class BytesStream final : public httplib::Stream {
 public:
  BytesStream(const std::string& in, std::string peer) : in_(in), peer_(std::move(peer)) {}
  bool is_readable() const override { return at_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, in_.size() - at_);
    std::memcpy(ptr, in_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_;
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 80;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool atEnd() const { return at_ >= in_.size(); }
  const std::string& out() const { return out_; }

 private:
  const std::string& in_;
  std::string peer_;
  std::size_t at_ = 0;
  std::string out_;
};

void sendBestEffort(int fd, const std::string& bytes) {
  [[maybe_unused]] const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits) : limits_(limits) {
  new_task_queue = [] { return new InlineQueue; };
  // What the answers' Keep-Alive header tells the client.
  set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count());
  set_keep_alive_max_count(static_cast<std::size_t>(limits_.maxRequestsPerConnection));
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event wakeEvent{};
  wakeEvent.events = EPOLLIN;
  wakeEvent.data.fd = wakeFd_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
}

HttpServer::~HttpServer() {
  halt();
  stopThreads();
  ::close(wakeFd_);
  ::close(epoll_);
}

int HttpServer::bindAnyPort(const std::string& address) {
  const int port = bind_to_any_port(address);
  if (port > 0) {
    ::listen(svr_sock_, SOMAXCONN);
  }
  return port;
}

bool HttpServer::bindPort(const std::string& address, int port) {
  if (!bind_to_port(address, port)) {
    return false;
  }
  ::listen(svr_sock_, SOMAXCONN);
  return true;
}

bool HttpServer::serve() {
  if (epoll_ < 0 || wakeFd_ < 0) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      return false;
    }
  }
  reactor_ = std::thread([this] { reactorLoop(); });
  for (int i = 0; i < limits_.workers; ++i) {
    workers_.emplace_back([this] { workerLoop(); });
  }
  const bool served = listen_after_bind();
  stopThreads();
  return served;
}

void HttpServer::halt() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // httplib's own stop() does nothing before its listening loop has begun; closing the
  // socket here ends that loop at once, or keeps it from starting.
  const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SHUT_RDWR);
    ::close(listening);
  }
}

void HttpServer::stopThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  wake();
  if (reactor_.joinable()) {
    reactor_.join();
  }
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.clear();
  arriving_.clear();
}

void HttpServer::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  if (openConnections_ >= limits_.maxConnections) {
    ::close(sock);
    return false;
  }
  auto connection = std::make_unique<Connection>(sock, openConnections_);
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    connection->peerIp = inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    connection->peerPort = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    connection->peerIp = inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    connection->peerPort = ntohs(v6->sin6_port);
  }
  const int flags = ::fcntl(sock, F_GETFL, 0);
  ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  await(std::move(connection));
  return true;
}

void HttpServer::await(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      return;
    }
    arriving_.push_back(std::move(connection));
  }
  wake();
}

void HttpServer::reactorLoop() {
  constexpr int kSweepMilliseconds = 200;
  epoll_event events[256];
  auto nextSweep = SteadyClock::now();

  auto dispatch = [this](std::unique_ptr<Connection> c) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back(std::move(c));
    }
    workAvailable_.notify_one();
  };
  // True when the connection is done with, one way or the other; false while it still waits.
  auto settle = [this, &dispatch](std::unique_ptr<Connection>& c, bool wasEmpty) {
    switch (headState(*c, limits_)) {
      case Head::kComplete:
        dispatch(std::move(c));
        return true;
      case Head::kLineTooLong:
        sendBestEffort(c->fd,
                       "HTTP/1.1 414 URI Too Long\r\nConnection: close\r\n"
                       "Content-Length: 0\r\n\r\n");
        c.reset();
        return true;
      case Head::kTooLarge:
        sendBestEffort(c->fd,
                       "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                       "Connection: close\r\nContent-Length: 0\r\n\r\n");
        c.reset();
        return true;
      case Head::kIncomplete:
        if (wasEmpty && !c->in.empty()) {
          c->deadline = SteadyClock::now() + limits_.headTimeout;
        }
        return false;
    }
    return false;
  };

  for (;;) {
    const int n = ::epoll_wait(epoll_, events, 256, kSweepMilliseconds);
    std::deque<std::unique_ptr<Connection>> arrived;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) {
        break;
      }
      arrived.swap(arriving_);
    }
    for (std::unique_ptr<Connection>& c : arrived) {
      if (settle(c, true)) {
        continue;
      }
      c->deadline =
          SteadyClock::now() + (c->in.empty() ? limits_.keepAliveTimeout : limits_.headTimeout);
      epoll_event watch{};
      watch.events = EPOLLIN | EPOLLRDHUP;
      watch.data.fd = c->fd;
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &watch) == 0) {
        const int fd = c->fd;
        waiting_[fd] = std::move(c);
      }
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd == wakeFd_) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
        continue;
      }
      const auto found = waiting_.find(events[i].data.fd);
      if (found == waiting_.end()) {
        continue;
      }
      std::unique_ptr<Connection>& c = found->second;
      const bool wasEmpty = c->in.empty();
      bool ended = false;
      char buffer[4096];
      // Level-triggered: what is not read now is reported again. A head never needs more
      // than the bound, so no more is taken before the head is judged.
      while (c->in.size() <= limits_.maxHeadBytes) {
        const ssize_t got = ::recv(c->fd, buffer, sizeof buffer, 0);
        if (got > 0) {
          c->in.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
          continue;
        } else {
          ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
          break;
        }
      }
      if (ended) {
        waiting_.erase(found);  // the peer closed or the connection failed
        continue;
      }
      if (settle(c, wasEmpty)) {
        waiting_.erase(found);
      }
    }
    const auto now = SteadyClock::now();
    if (now >= nextSweep) {
      nextSweep = now + std::chrono::milliseconds(kSweepMilliseconds);
      std::erase_if(waiting_, [now](const auto& entry) { return entry.second->deadline < now; });
    }
  }
  waiting_.clear();
}

void HttpServer::workerLoop() {
  for (;;) {
    std::unique_ptr<Connection> connection;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      workAvailable_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      if (stopping_) {
        return;
      }
      connection = std::move(ready_.front());
      ready_.pop_front();
    }
    serveOne(std::move(connection));
  }
}

void HttpServer::serveOne(std::unique_ptr<Connection> connection) {
  for (;;) {
    ++connection->served;
    bool closeAfter = connection->served >= limits_.maxRequestsPerConnection;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closeAfter = closeAfter || stopping_;
    }
    ConnectionStream stream(*connection, SteadyClock::now() + limits_.ioTimeout);
    bool clientClosed = false;
    const bool answered = process_request(stream, closeAfter, clientClosed, nullptr);
    if (!stream.finish() || !answered || clientClosed || closeAfter) {
      return;
    }
    // A request already received whole behind this one (pipelining) is served at once.
    if (headState(*connection, limits_) != Head::kComplete) {
      break;
    }
  }
  await(std::move(connection));
}

std::string HttpServer::answerBytes(const std::string& bytes, const std::string& peer) {
  BytesStream stream(bytes, peer);
  // Each request takes at least one byte, so this ends.
  while (!stream.atEnd()) {
    bool closed = false;
    if (!process_request(stream, false, closed, nullptr) || closed) {
      break;
    }
  }
  return stream.out();
}

}  // namespace varnock::service
