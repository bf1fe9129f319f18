// Connection handling under slow, idle and oversized clients.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "service/content_service.h"
#include "service/http_server.h"
#include "tests/service/http_get.h"
#include "tests/service/socket_support.h"

namespace varnock::service {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

using testing::connectTo;
using testing::Received;
using testing::receiveUntilClosed;

// Answers "page" to every request.
class OnePage final : public HttpRoutes {
 public:
  // Sets the body alone and leaves the request unread, so the 200 that the tests expect comes from
  // the server's own default, and a request body sent here is one that no route has consumed.
  void answer(const HttpRequest&, HttpAnswer& answer) override { answer.body = "page"; }
  void answered(const HttpRequest&, int, std::size_t) override {}
};

// An HttpServer with the given limits and one page, served from a thread.
class RunningServer {
 public:
  explicit RunningServer(HttpLimits limits) : server_(limits, page_) {
    // Port 0 lets the system pick a free port. Binding comes before the thread starts, so port_ is
    // settled by the time the constructor returns and a test can read it without a race.
    port_ = server_.bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_.serve(); });
  }
  ~RunningServer() {
    // The halt has to come before the join: the thread is inside serve(), and joining it first
    // would wait for a loop that nobody has told to end.
    server_.halt();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  OnePage page_;
  // Declared after page_ because it is constructed with it; members are destroyed in reverse, so
  // the page also outlives the server that answers through it.
  HttpServer server_;
  int port_ = 0;
  std::thread thread_;
};

// Each case is sent whole on its own connection, and the status lines that come back are compared
// in order. Every case ends the connection, either with a last request that asks for it or by
// being refused, so reading to the close collects all the answers.
TEST(HttpServer, BoundsTheRequestHead) {
  HttpLimits limits;
  limits.workers = 2;
  RunningServer server(limits);
  ASSERT_GT(server.port(), 0);
  const std::string get = "GET /page HTTP/1.1\r\nHost: a\r\n";
  const std::string getAndClose = get + "Connection: close\r\n\r\n";
  struct Case {
    std::string request;
    std::vector<std::string> statusLines;
  } cases[] = {
      {getAndClose, {"HTTP/1.1 200 OK"}},
      // Pipelined, and a body no route reads: it is skipped, never taken for a request.
      {get + "\r\n" + get + "Content-Length: 31\r\n\r\n" + get + "\r\n" + getAndClose,
       {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}},
      {"GET /" + std::string(5000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n",
       {"HTTP/1.1 414 URI Too Long"}},
      {get + "X-Big: " + std::string(9000, 'b') + "\r\n\r\n",
       {"HTTP/1.1 431 Request Header Fields Too Large"}},
      {get + std::string(9000, 'c'), {"HTTP/1.1 431 Request Header Fields Too Large"}},
      {get + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       {"HTTP/1.1 411 Length Required"}},
      {get + "Content-Length: 100000\r\n\r\n", {"HTTP/1.1 413 Content Too Large"}},
      {get + "Content-Length: 12abc\r\n\r\n", {"HTTP/1.1 400 Bad Request"}},
      {get + "Content-Length: 2\r\ncontent-length: 3\r\n\r\nabc", {"HTTP/1.1 400 Bad Request"}},
  };
  for (const Case& c : cases) {
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.request.size()));
    const Received received = receiveUntilClosed(fd, 5s);
    ::close(fd);
    EXPECT_TRUE(received.closed) << c.statusLines.front();
    std::vector<std::string> statusLines;
    // Restarting one byte after each match walks through all the status lines in the stream; each
    // is cut at its CR LF.
    for (std::size_t at = received.bytes.find("HTTP/1.1 "); at != std::string::npos;
         at = received.bytes.find("HTTP/1.1 ", at + 1)) {
      statusLines.push_back(received.bytes.substr(at, received.bytes.find("\r\n", at) - at));
    }
    // Comparing whole vectors catches a missing or surplus answer as well as a wrong one. The
    // failure message shows only 200 bytes since some requests run to thousands.
    EXPECT_EQ(statusLines, c.statusLines) << c.request.substr(0, 200);
  }
}

// An answer after which the server closes the connection says "Connection: close"; after any
// other the connection serves the next request. A client that takes a closing connection for a
// kept one sends its next request into it and loses it.
TEST(HttpServer, AnAnswerSaysWhenTheConnectionEnds) {
  HttpLimits limits;
  limits.workers = 2;
  RunningServer server(limits);
  ASSERT_GT(server.port(), 0);
  const std::string last = "GET /page HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
  struct Case {
    std::string request;
    // True when the server should close after the first answer. HTTP/1.0 closes unless keep-alive
    // is asked for; HTTP/1.1 stays open unless close is.
    bool ends;
  } cases[] = {
      {"GET /page HTTP/1.0\r\nAccept: */*\r\n\r\n", true},
      {"GET /page HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false},
      {"GET /page HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},  // any case
      {"GET /page HTTP/1.1\r\nHost: a\r\n\r\n", false},
      {"GET /page HTTP/1.1\r\nHost: a\r\nConnection: Close\r\n\r\n", true},
  };
  for (const Case& c : cases) {
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // The second request probes the connection: it is answered only if the first left it open,
    // giving two answers, otherwise one. It asks for the close itself, so a kept connection ends
    // too and the read need not run into its 5 s limit.
    const std::string both = c.request + last;
    ASSERT_EQ(::send(fd, both.data(), both.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(both.size()));
    const Received received = receiveUntilClosed(fd, 5s);
    ::close(fd);
    EXPECT_TRUE(received.closed);
    int answers = 0;
    for (std::size_t at = received.bytes.find("HTTP/1.1 200"); at != std::string::npos;
         at = received.bytes.find("HTTP/1.1 200", at + 1)) {
      ++answers;
    }
    const std::string firstHead = received.bytes.substr(0, received.bytes.find("\r\n\r\n"));
    EXPECT_EQ(answers, c.ends ? 1 : 2) << c.request;
    EXPECT_EQ(firstHead.find("Connection: close") != std::string::npos, c.ends) << c.request;
  }
}

// Shutting down the sending side gives the server an end of input right behind the request, while
// the client can still read. That end must not be taken for a client that has gone away.
TEST(HttpServer, AnswersAClientThatStopsSendingAfterItsRequest) {
  HttpLimits limits;
  limits.workers = 1;
  RunningServer server(limits);
  ASSERT_GT(server.port(), 0);
  const int fd = connectTo(server.port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /page HTTP/1.0\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  const Received received = receiveUntilClosed(fd, 5s);
  ::close(fd);
  EXPECT_TRUE(received.closed);
  EXPECT_EQ(received.bytes.substr(0, received.bytes.find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(received.bytes.substr(received.bytes.size() - 4), "page");
}

TEST(HttpServer, ClosesHeadsThatStallAndIdleConnections) {
  HttpLimits limits;
  limits.workers = 1;
  // Short limits keep the test quick. The 3 s bound below leaves ample room over 300 ms for a busy
  // machine, yet lies under the 5 s the read would wait.
  limits.headTimeout = 300ms;
  limits.keepAliveTimeout = 300ms;
  RunningServer server(limits);
  ASSERT_GT(server.port(), 0);
  struct Case {
    const char* name;
    std::string sent;
  } cases[] = {
      {"a head that stops half way", "GET /page HTTP/1.1\r\nHo"},
      {"a body that stops half way", "POST /page HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"},
      {"a connection that sends nothing", ""},
      {"a kept-alive connection after its answer", "GET /page HTTP/1.1\r\nHost: a\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    ::send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
    const auto start = SteadyClock::now();
    const Received received = receiveUntilClosed(fd, 5s);
    ::close(fd);
    EXPECT_TRUE(received.closed) << c.name;
    EXPECT_LT(SteadyClock::now() - start, 3s) << c.name;
  }
}

// 200 clients that each send a byte a second, of a request head or of a body, and a normal
// client beside them.
TEST(HttpServer, SlowClientsDoNotHoldUpANormalRequest) {
  const std::string folder =
      ::testing::TempDir() + "varnock-slow-clients-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/test");
  std::ofstream(folder + "/index.html") << "home";
  ServiceOptions options;
  options.port = 0;
  options.contentFolder = folder;
  options.threads = 4;
  ContentService service(options, [](const std::string&) {});
  ASSERT_TRUE(service.bind());
  std::thread serving([&service] { service.run(); });

  // These 53 bytes take most of a minute at one a second, so no slow head completes while the
  // normal requests run. For the clients sending a body they are just filler, and fall short of
  // the 100 bytes announced.
  const std::string head = "GET / HTTP/1.1\r\nHost: varnock\r\nX-Slow: 1234567890\r\n\r\n";
  const std::string bodyHead = "POST / HTTP/1.1\r\nHost: varnock\r\nContent-Length: 100\r\n\r\n";
  // From ten addresses, each within the bound of connections one address may hold.
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(connectTo(service.port(), "127.0.1." + std::to_string(i % 10 + 1)));
    ASSERT_GE(slow.back(), 0) << "slow connection " << i;
    // Odd clients send their whole head now, so what trickles in later counts as body; even
    // clients trickle the head itself.
    if (i % 2 == 1) {
      ::send(slow.back(), bodyHead.data(), bodyHead.size(), MSG_NOSIGNAL);
    }
  }
  std::atomic<bool> done{false};
  std::atomic<int> bytesSent{0};
  std::thread trickle([&] {
    for (std::size_t at = 0; !done && at < head.size(); ++at) {
      for (int fd : slow) {
        if (::send(fd, head.data() + at, 1, MSG_NOSIGNAL) == 1) {
          ++bytesSent;
        }
      }
      // Fifty waits of 20 ms make the second, and checking done at each lets the join below return
      // quickly.
      for (int tick = 0; tick < 50 && !done; ++tick) {
        std::this_thread::sleep_for(20ms);  // one byte a second, stopping promptly
      }
    }
  });
  // Every slow client has begun its request before the normal one is made.
  const auto waitStart = SteadyClock::now();
  // The first round sends one byte per client, so 200 means all have begun. The next round is a
  // second away, which gives this 10 ms poll time to see exactly 200.
  while (bytesSent < 200 && SteadyClock::now() - waitStart < 10s) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(bytesSent, 200);

  // With 4 threads against 200 unfinished requests, a service that tied up a thread per connection
  // would miss the 500 ms bound.
  for (int i = 0; i < 5; ++i) {
    const auto start = SteadyClock::now();
    const testing::HttpReply reply = testing::httpGet(service.port(), "/");
    const auto took = SteadyClock::now() - start;
    ASSERT_EQ(reply.status, 200) << "request " << i;
    EXPECT_EQ(reply.body, "home");
    EXPECT_LT(took, 500ms) << "request " << i;
  }
  // The trickling thread must have ended before the sockets are closed, or it could send on a
  // descriptor that is closed or already reused.
  done = true;
  trickle.join();
  for (int fd : slow) {
    ::close(fd);
  }
  service.stop();
  serving.join();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnock::service
