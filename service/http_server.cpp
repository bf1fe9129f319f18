#include "service/http_server.h"

#include "service/request_framing.h"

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
  std::string localIp;
  int localPort = 0;
  // Received and not yet read by a request; may hold the start of the next request.
  std::string in;
  RequestFrame frame;
  // When the first byte of the request in `in` came.
  SteadyClock::time_point headStarted;
  int served = 0;
  // Idle, a worker has it, or cut by the sweep. A worker takes it with its event; the sweep
  // cuts it only while idle and past its deadline, so that no request is cut mid-way. No lock:
  // the sweep and the workers meet on this alone.
  enum State : int { kIdle, kBusy, kCut };
  std::atomic<int> state{kIdle};
  // Steady milliseconds; written before the state turns idle.
  std::atomic<std::int64_t> deadline{0};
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

  bool is_readable() const override { return readFrom_ < c_.in.size() || wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }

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
      if (!wait(POLLIN)) {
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
    ip = c_.localIp;
    port = c_.localPort;
  }
  socket_t socket() const override { return c_.fd; }

  // Sends what is gathered and drops the bytes this request read. False when the connection
  // failed.
  bool finish() {
    // The request's own length, whatever httplib read of it: a body that no route reads is
    // never taken for a request of its own.
    c_.in.erase(0, std::max(readFrom_, c_.frame.headLength + c_.frame.bodyLength));
    c_.frame = RequestFrame{};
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
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait(POLLOUT)) {
        continue;
      } else {
        out_.clear();
        return false;
      }
    }
    out_.clear();
    return true;
  }

  bool wait(short events) const { return waitUntil(c_.fd, events, deadline_); }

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
  const std::string& out() const { return out_; }

 private:
  const std::string& in_;
  std::string peer_;
  std::size_t at_ = 0;
  std::string out_;
};

// The address and port of a socket address, as text and number.
void addressParts(const sockaddr_storage& address, std::string& ip, int& port) {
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

std::int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             SteadyClock::now().time_since_epoch())
      .count();
}

// A quick page's request as httplib parsed it.
class ParsedRequest final : public QuickRequest {
 public:
  explicit ParsedRequest(const httplib::Request& request) : request_(request) {}
  const std::string& peer() const override { return request_.remote_addr; }
  std::size_t headerCount(std::string_view name) const override {
    return request_.get_header_value_count(std::string(name).c_str());
  }
  std::string header(std::string_view name, std::size_t i) const override {
    return request_.get_header_value(std::string(name).c_str(), i);
  }

 private:
  const httplib::Request& request_;
};

// A path as a pattern that matches that path only.
std::string literalPattern(const std::string& path) {
  std::string pattern;
  for (const char c : path) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

std::string refusalAnswer(Framing refusal) {
  return std::string("HTTP/1.1 ") + refusalStatus(refusal) +
         "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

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
  stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Level-triggered and never drained: once written, every worker sees it.
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  stopEvent.data.ptr = nullptr;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, stopFd_, &stopEvent);
}

HttpServer::~HttpServer() {
  halt();
  stopThreads();
  ::close(stopFd_);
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
  if (epoll_ < 0 || stopFd_ < 0 || stopping_) {
    return false;
  }
  for (int i = 0; i < limits_.workers; ++i) {
    workers_.emplace_back([this] { workerLoop(); });
  }
  const bool served = listen_after_bind();
  stopThreads();
  return served;
}

void HttpServer::halt() {
  stopping_ = true;
  // httplib's own stop() does nothing before its listening loop has begun; closing the
  // socket here ends that loop at once, or keeps it from starting.
  const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SHUT_RDWR);
    ::close(listening);
  }
}

void HttpServer::stopThreads() {
  stopping_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.clear();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  if (stopping_ || openConnections_ >= limits_.maxConnections) {
    ::close(sock);
    return false;
  }
  auto connection = std::make_unique<Connection>(sock, openConnections_);
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  sockaddr_storage local{};
  socklen_t localLength = sizeof local;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
    return false;
  }
  addressParts(peer, connection->peerIp, connection->peerPort);
  addressParts(local, connection->localIp, connection->localPort);
  const int flags = ::fcntl(sock, F_GETFL, 0);
  ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);

  std::lock_guard<std::mutex> lock(mutex_);
  connection->deadline = steadyMilliseconds() + limits_.keepAliveTimeout.count();
  epoll_event watch{};
  watch.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  watch.data.ptr = connection.get();
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &watch) != 0) {
    return false;
  }
  connections_.emplace(sock, std::move(connection));
  return true;
}

void HttpServer::workerLoop() {
  constexpr int kSweepMilliseconds = 200;
  while (!stopping_) {
    epoll_event event{};
    // One event at a time: a worker holds no connection but the one it serves, so a worker the
    // system sets aside mid-request (a busy machine) holds up that one alone. Taking several
    // events a wait saved little and made the slowest answers much slower on a busy machine.
    const int n = ::epoll_wait(epoll_, &event, 1, kSweepMilliseconds);
    if (stopping_) {
      return;
    }
    std::int64_t due = nextSweep_;
    const std::int64_t now = steadyMilliseconds();
    if (now >= due && nextSweep_.compare_exchange_strong(due, now + kSweepMilliseconds)) {
      sweep();
    }
    if (n != 1 || event.data.ptr == nullptr) {
      continue;
    }
    Connection& connection = *static_cast<Connection*>(event.data.ptr);
    // Cut or not, it is this worker's now; a cut one reads its end at once and goes.
    connection.state.store(Connection::kBusy);
    if (onReadable(connection, event.events)) {
      rearm(connection);
    } else {
      forget(connection);
    }
  }
}

bool HttpServer::onReadable(Connection& c, std::uint32_t events) {
  char buffer[4096];
  // A client may stop sending once its request is out: what it sent is still answered.
  bool peerStopped = false;
  // Whether the peer has stopped sending: then its end is read at once, after its last bytes.
  const bool endComing = (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
  // A request never needs more than the bounds, so no more is taken before it is judged;
  // what is left is reported again once the connection is rearmed.
  while (c.in.size() <= limits_.maxHeadBytes + limits_.maxBodyBytes) {
    const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      if (c.in.empty()) {
        c.headStarted = SteadyClock::now();
      }
      c.in.append(buffer, static_cast<std::size_t>(got));
      // Less than asked for: nothing more has arrived. Asking again would only be told so;
      // anything that comes later is reported once the connection is rearmed.
      if (static_cast<std::size_t>(got) < sizeof buffer && !endComing) {
        break;
      }
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else if (got == 0) {
      peerStopped = true;  // the peer closed or stopped sending, or the sweep cut it
      break;
    } else {
      return false;
    }
  }
  for (;;) {
    const Framing state = frameRequest(c.in, c.frame, limits_);
    switch (state) {
      case Framing::kIncomplete:
        return !peerStopped;
      case Framing::kComplete:
        break;
      default:
        sendBestEffort(c.fd, refusalAnswer(state));
        return false;
    }
    ++c.served;
    // An answer after which the connection ends says so: a client that took it for a kept
    // connection (WinInet does, for an HTTP/1.1 answer without "Connection: close") would send
    // its next request into a closing socket and lose it.
    const bool closeAfter = c.served >= limits_.maxRequestsPerConnection || stopping_ ||
                            peerStopped ||
                            endsConnection(std::string_view(c.in).substr(0, c.frame.headLength));
    ConnectionStream stream(c, SteadyClock::now() + limits_.ioTimeout);
    bool clientClosed = false;
    const bool answered =
        answer(std::string_view(c.in).substr(0, c.frame.headLength + c.frame.bodyLength), c.peerIp,
               stream, closeAfter, clientClosed);
    if (!stream.finish() || !answered || clientClosed || closeAfter) {
      return false;
    }
    // What is left belongs to the next request (pipelining): served now when it is whole.
    c.headStarted = SteadyClock::now();
  }
}

void HttpServer::rearm(Connection& c) {
  c.deadline.store(c.in.empty() ? steadyMilliseconds() + limits_.keepAliveTimeout.count()
                                : std::chrono::duration_cast<std::chrono::milliseconds>(
                                      (c.headStarted + limits_.headTimeout).time_since_epoch())
                                      .count());
  c.state.store(Connection::kIdle);
  epoll_event watch{};
  watch.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  watch.data.ptr = &c;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &watch);
}

void HttpServer::forget(Connection& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.erase(c.fd);  // closing the socket also takes it out of the epoll set
}

void HttpServer::sweep() {
  const std::int64_t now = steadyMilliseconds();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [fd, c] : connections_) {
    int idle = Connection::kIdle;
    if (c->deadline.load() < now && c->state.compare_exchange_strong(idle, Connection::kCut)) {
      // The deadline read may be that of the connection's last wait, renewed by a worker since:
      // read again now that it is idle, and cut only if it is still past.
      if (c->deadline.load() < now) {
        // Its socket reports the end at once; the worker that takes that event lets it go.
        ::shutdown(fd, SHUT_RDWR);
      } else {
        int cut = Connection::kCut;
        c->state.compare_exchange_strong(cut, Connection::kIdle);
      }
    }
  }
}

void HttpServer::setQuickPage(QuickPage page) {
  quick_ = std::make_unique<QuickAnswerer>(
      std::move(page),
      std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count(),
      limits_.maxRequestsPerConnection);
  const QuickPage& served = quick_->page();
  Get(literalPattern(served.path),
      [&served](const httplib::Request& request, httplib::Response& response) {
        for (const auto& [name, value] : served.headers) {
          response.set_header(name.c_str(), value);
        }
        response.set_content(served.body(ParsedRequest(request)), served.contentType.c_str());
      });
}

bool HttpServer::answer(std::string_view request, const std::string& peer, httplib::Stream& stream,
                        bool closeAfter, bool& closes) {
  std::string quickAnswer;
  if (quick_ && quick_->answer(request, peer, closeAfter, quickAnswer, closes)) {
    return stream.write(quickAnswer.data(), quickAnswer.size()) ==
           static_cast<ssize_t>(quickAnswer.size());
  }
  return process_request(stream, closeAfter, closes, nullptr);
}

std::string HttpServer::answerBytes(const std::string& bytes, const std::string& peer) {
  std::string answers;
  std::string rest = bytes;
  // Framed and answered as requests that come on a connection; each takes at least one byte.
  for (;;) {
    RequestFrame frame;
    const Framing state = frameRequest(rest, frame, limits_);
    if (state == Framing::kIncomplete) {
      break;  // a connection would wait for the rest
    }
    if (state != Framing::kComplete) {
      answers += refusalAnswer(state);
      break;
    }
    const std::string request = rest.substr(0, frame.headLength + frame.bodyLength);
    rest.erase(0, request.size());
    BytesStream stream(request, peer);
    bool closed = false;
    const bool ends = endsConnection(std::string_view(request).substr(0, frame.headLength));
    const bool answered = answer(request, peer, stream, ends, closed);
    answers += stream.out();
    if (!answered || closed || ends) {
      break;
    }
  }
  return answers;
}

}  // namespace varnock::service
