#include "service/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "service/client_key.h"
#include "service/peer_connections.h"

namespace varnock::service {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// What one read asks for. Every waiting connection holds this much room, so it stays small:
// a request of the program, of nginx or of wrk fits several times over.
constexpr std::size_t kReadChunk = 4096;
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
// A pause before accepting again after accept failed (out of descriptors, say), so that the
// failure does not spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
// What a refused client may still send before its connection is closed all the same.
constexpr std::size_t kLingerBytes = 64 * 1024;

class Session;

// One event loop, run by one thread, with the connections it was handed.
struct Worker {
  asio::io_context context{1};
  asio::steady_timer sweep{context};
  // Each session knows its slot, so that one leaves in constant time.
  std::vector<Session*> sessions;
  StatusCounts counts;
  std::thread thread;
};

// The address as the service names clients: IPv4 peers of an IPv6 socket in dotted form.
std::string peerText(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

}  // namespace

struct HttpServer::State {
  State(HttpLimits bounds, HttpRoutes& serving)
      : limits(std::move(bounds)),
        routes(serving),
        peers(limits.maxConnectionsPerPeer, limits.unlimitedPeers) {
    for (int i = 0; i < std::max(1, limits.workers); ++i) {
      workers.push_back(std::make_unique<Worker>());
    }
    acceptor.emplace(workers.front()->context);
    acceptPause.emplace(workers.front()->context);
  }

  void acceptNext();
  void admit(Worker& target, tcp::socket socket);
  void refuseAtOnce(tcp::socket& socket, const std::string& peer);
  void sweepEvery(Worker& worker);

  const HttpLimits limits;
  HttpRoutes& routes;
  // Before the acceptor, which lives in the first worker's loop and goes first.
  std::vector<std::unique_ptr<Worker>> workers;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  // Only the first worker's thread accepts and touches this.
  std::size_t nextWorker = 0;
  PeerConnections peers;
  std::atomic<std::size_t> open{0};
  std::atomic<bool> stopping{false};
  // The answers of answerBytes.
  StatusCounts offline;
};

namespace {

class Session {
 public:
  using Next = HttpExchange::Next;

  Session(HttpServer::State& server, Worker& worker, tcp::socket socket, ClientKey key,
          std::string peer)
      : server_(server),
        worker_(worker),
        socket_(std::move(socket)),
        key_(key),
        exchange_(server.limits, server.routes, worker.counts, std::move(peer)) {}
  ~Session() {
    server_.peers.release(key_);
    --server_.open;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void start() {
    slot_ = worker_.sessions.size();
    worker_.sessions.push_back(this);
    error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    socket_.non_blocking(true, ignored);
    deadline_ = Clock::now() + server_.limits.keepAliveTimeout;
    read();
  }

  // Closes the connection once it has passed its deadline. Its one pending read or write then
  // ends, and the session with it.
  void cutIfDue(Clock::time_point now) {
    if (!cut_ && now > deadline_) {
      cut_ = true;
      error_code ignored;
      socket_.close(ignored);
    }
  }

 private:
  // Every live session has exactly one read or write pending, so the handler that ends it is
  // the last one to touch it.
  void read() {
    std::string& in = exchange_.inbox();
    const std::size_t used = in.size();
    in.resize(used + kReadChunk);
    socket_.async_read_some(asio::buffer(in.data() + used, kReadChunk),
                            [this, used](error_code ec, std::size_t n) { onRead(ec, used, n); });
  }

  void onRead(error_code ec, std::size_t used, std::size_t n) {
    exchange_.inbox().resize(used + n);
    if (cut_ || (ec && ec != asio::error::eof)) {
      finish();
      return;
    }
    const Clock::time_point now = Clock::now();
    if (used == 0 && n > 0) {
      requestStarted_ = now;
    }
    serve(ec == asio::error::eof, now);
  }

  void serve(bool peerEnded, Clock::time_point now) {
    const int before = exchange_.answered();
    const Next next = exchange_.serve(out_, peerEnded);
    if (exchange_.answered() != before) {
      requestStarted_ = now;  // what is left of the bytes began a request just now
    }
    // An answer almost always fits the socket's buffer: it is sent at once, and only what does
    // not fit waits for the socket. (A completion handed to the loop would cost the loop a
    // second look at epoll for every request.)
    error_code ec;
    const std::size_t sent = out_.empty() ? 0 : socket_.write_some(asio::buffer(out_), ec);
    if (ec && ec != asio::error::would_block) {
      finish();
      return;
    }
    out_.erase(0, sent);
    if (out_.empty()) {
      after(next);
      return;
    }
    deadline_ = now + server_.limits.ioTimeout;
    asio::async_write(socket_, asio::buffer(out_), [this, next](error_code written, std::size_t) {
      if (cut_ || written) {
        finish();
        return;
      }
      out_.clear();
      after(next);
    });
  }

  void after(Next next) {
    switch (next) {
      case Next::kRead:
        deadline_ = exchange_.midRequest() ? requestStarted_ + server_.limits.headTimeout
                                           : Clock::now() + server_.limits.keepAliveTimeout;
        read();
        return;
      case Next::kServe:
        serve(false, Clock::now());
        return;
      case Next::kClose:
        finish();
        return;
      case Next::kRefuse: {
        // The client may still be sending: closing now, with its bytes unread, would reset
        // the connection, and a reset can discard the refusal before the client reads it.
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        deadline_ = Clock::now() + server_.limits.lingerTimeout;
        exchange_.inbox().clear();
        drain();
        return;
      }
    }
  }

  void drain() {
    std::string& in = exchange_.inbox();
    in.resize(kReadChunk);
    socket_.async_read_some(asio::buffer(in.data(), kReadChunk),
                            [this](error_code ec, std::size_t n) {
                              lingered_ += n;
                              if (cut_ || ec || lingered_ > kLingerBytes) {
                                finish();
                                return;
                              }
                              drain();
                            });
  }

  void finish() {
    Session* last = worker_.sessions.back();
    worker_.sessions[slot_] = last;
    last->slot_ = slot_;
    worker_.sessions.pop_back();
    delete this;
  }

  HttpServer::State& server_;
  Worker& worker_;
  tcp::socket socket_;
  const ClientKey key_;
  HttpExchange exchange_;
  std::string out_;
  Clock::time_point deadline_{};
  Clock::time_point requestStarted_{};
  std::size_t slot_ = 0;
  std::size_t lingered_ = 0;
  bool cut_ = false;
};

}  // namespace

void HttpServer::State::acceptNext() {
  Worker& target = *workers[nextWorker++ % workers.size()];
  acceptor->async_accept(target.context, [this, &target](error_code ec, tcp::socket socket) {
    if (stopping || ec == asio::error::operation_aborted) {
      return;
    }
    if (ec) {
      acceptPause->expires_after(kAcceptPause);
      acceptPause->async_wait([this](error_code waited) {
        if (!waited && !stopping) {
          acceptNext();
        }
      });
      return;
    }
    admit(target, std::move(socket));
    acceptNext();
  });
}

void HttpServer::State::admit(Worker& target, tcp::socket socket) {
  error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) {
    return;  // gone already
  }
  std::string peer = peerText(remote.address());
  const ClientKey key = clientKey(peer);
  if (open.load() >= limits.maxConnections || !peers.admit(key)) {
    refuseAtOnce(socket, peer);
    return;
  }
  ++open;
  // The connection's handlers run on its worker's thread from the start.
  asio::post(target.context, [this, &target, connection = std::move(socket), key,
                              peer = std::move(peer)]() mutable {
    (new Session(*this, target, std::move(connection), key, std::move(peer)))->start();
  });
}

void HttpServer::State::refuseAtOnce(tcp::socket& socket, const std::string& peer) {
  // Never waited for. What the client has sent already is read first: closing with bytes
  // unread would reset the connection, and a reset can discard the refusal at the client.
  error_code ec;
  socket.non_blocking(true, ec);
  char unread[kReadChunk];
  for (int i = 0; i < 4 && !ec; ++i) {
    socket.read_some(asio::buffer(unread), ec);
  }
  std::string refusal;
  appendRefusal(refusal, 503);
  socket.write_some(asio::buffer(refusal), ec);
  socket.shutdown(tcp::socket::shutdown_send, ec);
  workers.front()->counts.add(503);  // this runs on the first worker's thread
  routes.answered(HttpRequest{.peer = peer}, 503, 0);
}

void HttpServer::State::sweepEvery(Worker& worker) {
  worker.sweep.expires_after(kSweepEvery);
  worker.sweep.async_wait([this, &worker](error_code ec) {
    if (ec || stopping) {
      return;
    }
    const Clock::time_point now = Clock::now();
    for (Session* session : worker.sessions) {
      session->cutIfDue(now);
    }
    sweepEvery(worker);
  });
}

HttpServer::HttpServer(HttpLimits limits, HttpRoutes& routes)
    : state_(std::make_unique<State>(std::move(limits), routes)) {}

HttpServer::~HttpServer() { halt(); }

int HttpServer::bind(const std::string& address, int port) {
  State& s = *state_;
  error_code ec;
  tcp::endpoint endpoint;
  const asio::ip::address ip = asio::ip::make_address(address, ec);
  if (!ec) {
    endpoint = tcp::endpoint(ip, static_cast<unsigned short>(port));
  } else {
    tcp::resolver resolver(s.workers.front()->context);
    const auto found = resolver.resolve(address, std::to_string(port), ec);
    if (ec || found.empty()) {
      return 0;
    }
    endpoint = *found.begin();
  }
  // Address reuse, but not port sharing: a second service on a port that is taken fails to
  // start instead of splitting the port's connections with the first.
  s.acceptor->open(endpoint.protocol(), ec);
  if (!ec) {
    s.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  }
  if (!ec) {
    s.acceptor->bind(endpoint, ec);
  }
  if (!ec) {
    s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  }
  if (ec) {
    error_code ignored;
    s.acceptor->close(ignored);
    return 0;
  }
  return s.acceptor->local_endpoint(ec).port();
}

bool HttpServer::serve() {
  State& s = *state_;
  if (!s.acceptor->is_open()) {
    return false;
  }
  if (s.stopping) {
    return true;
  }
  s.acceptNext();
  for (const auto& worker : s.workers) {
    s.sweepEvery(*worker);
  }
  for (const auto& worker : s.workers) {
    worker->thread = std::thread([&context = worker->context] { context.run(); });
  }
  for (const auto& worker : s.workers) {
    worker->thread.join();
  }
  // Every loop has stopped: the connections go now, before the loops they belong to.
  for (const auto& worker : s.workers) {
    for (Session* session : worker->sessions) {
      delete session;
    }
    worker->sessions.clear();
  }
  error_code ignored;
  s.acceptor->close(ignored);
  return true;
}

void HttpServer::halt() {
  State& s = *state_;
  s.stopping = true;
  for (const auto& worker : s.workers) {
    worker->context.stop();
  }
}

std::string HttpServer::answerBytes(const std::string& bytes, const std::string& peer) {
  HttpExchange exchange(state_->limits, state_->routes, state_->offline, peer);
  exchange.inbox() = bytes;
  std::string out;
  while (exchange.serve(out, true) == HttpExchange::Next::kServe) {
  }
  return out;
}

std::size_t HttpServer::openConnections() const { return state_->open.load(); }

std::vector<std::pair<int, std::uint64_t>> HttpServer::answersByStatus() const {
  std::vector<std::pair<int, std::uint64_t>> totals;
  for (int status = StatusCounts::kLowest; status <= StatusCounts::kHighest; ++status) {
    std::uint64_t total = state_->offline.count(status);
    for (const auto& worker : state_->workers) {
      total += worker->counts.count(status);
    }
    if (total > 0) {
      totals.emplace_back(status, total);
    }
  }
  return totals;
}

}  // namespace varnock::service
