// The real service program against requests an attacker sends: each shape gets its status at
// once, the connection ends after a refusal, and the service serves a plain request after it.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/service/child_process.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A content folder whose music is 4 MiB: large enough that an answer holding it many times
// over would show, as the service once sent for overlapping ranges.
class HostileContent {
 public:
  static constexpr std::size_t kMusicBytes = 4 * 1024 * 1024;

  HostileContent()
      : folder_(::testing::TempDir() + "varnock-hostile-" + std::to_string(::getpid())) {
    std::filesystem::create_directories(folder_ + "/content/test");
    std::ofstream(folder_ + "/content/index.html") << "home";
    std::ofstream(folder_ + "/content/test/mx.txt") << "list";
    std::string music(kMusicBytes, '\0');
    for (std::size_t i = 0; i < music.size(); ++i) {
      music[i] = static_cast<char>(i * 7 + i / 251);
    }
    std::ofstream(folder_ + "/content/test/1.MP3", std::ios::binary) << music;
  }
  ~HostileContent() { std::filesystem::remove_all(folder_); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

struct Exchange {
  testing::Received received;
  SteadyClock::duration took{};
};

// Sends bytes on a new connection from sourceAddress and reads until the service closes it.
Exchange sendAndRead(int port, const std::string& bytes, const std::string& sourceAddress) {
  Exchange exchange;
  const int fd = testing::connectTo(port, sourceAddress);
  if (fd < 0) {
    return exchange;
  }
  const auto start = SteadyClock::now();
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  exchange.received = testing::receiveUntilClosed(fd, 5s);
  exchange.took = SteadyClock::now() - start;
  ::close(fd);
  return exchange;
}

std::string manyOverlappingRanges() {
  std::string ranges = "bytes=0-";
  while (ranges.size() < 8100) {
    ranges += ",0-";
  }
  return ranges;
}

TEST(HostileRequests, EachShapeIsAnsweredAtOnceAndTheServiceServesOn) {
  HostileContent content;
  // The log beside the content, in this run's own folder: a log a former run left must not
  // name the port.
  testing::ServiceProgram service({"--content", content.folder() + "/content", "--threads", "2"},
                                  content.folder() + "/service.log");
  ASSERT_TRUE(service.start()) << service.output();
  const int port = service.port();

  const std::string get = "GET / HTTP/1.1\r\nHost: varnock\r\n";
  const std::string music = "GET /test/1.MP3 HTTP/1.1\r\nHost: varnock\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    // Connections from the same address held open, idle, while the case is sent.
    int heldOpen = 0;
  } cases[] = {
      {"whitespace before the colon", get + "Content-Length : 5\r\n\r\nhello", 400},
      {"a header line folded with a space", get + "X-Note: one\r\n two\r\n\r\n", 400},
      {"a header line folded with a tab", get + "X-Note: one\r\n\ttwo\r\n\r\n", 400},
      {"NUL in a value", get + std::string("X-Note: a\0b\r\n\r\n", 14), 400},
      {"a bare CR in a value", get + "X-Note: a\rb\r\n\r\n", 400},
      {"a bare CR ending a header line", get + "X-Note: a\rX-Other: b\r\n\r\n", 400},
      {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400},
      {"a second Host", get + "Host: other\r\n\r\n", 400},
      {"a Host that is no host", "GET / HTTP/1.1\r\nHost: a/b c\r\n\r\n", 400},
      {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: varnock\r\n\r\n", 505},
      {"HTTP/1.2", "GET / HTTP/1.2\r\nHost: varnock\r\n\r\n", 505},
      {"the HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
      {"a version that is no version", "GET / HTTP/1.10\r\nHost: varnock\r\n\r\n", 400},
      {"bare LF line ends", "GET / HTTP/1.1\nHost: varnock\n\n", 400},
      {"HTTP/0.9", "GET /\r\n", 400},
      {"binary junk", std::string("\x00\x01\x02\xFF\xFE junk", 10), 400},
      {"a TLS ClientHello",
       std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xFC\x03\x03", 11) + std::string(40, 'R'), 400},
      {"a request line over 4 KB", "GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n\r\n", 414},
      {"a head over 8 KB", get + "X-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431},
      {"a head that never ends", get + std::string(9000, 'c'), 431},
      {"a body over 64 KB", get + "Content-Length: 100000\r\n\r\n", 413},
      {"a chunked body", get + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
      {"a Content-Length that is no number", get + "Content-Length: 12abc\r\n\r\n", 400},
      {"two Content-Lengths", get + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 400},
      // 2,700 overlapping ranges in one 8 KB request: the whole file, once.
      {"thousands of overlapping ranges",
       music + "Range: " + manyOverlappingRanges() + "\r\nConnection: close\r\n\r\n", 200},
      // Refused as it connects, before it sends anything.
      {"an address at its bound of connections", "", 503, 32},
  };
  for (const Case& c : cases) {
    // Each case from an address of its own, so that no case meets another's connections.
    static int caseNumber = 0;
    const std::string address = "127.0.2." + std::to_string(++caseNumber);
    std::vector<int> held;
    for (int i = 0; i < c.heldOpen; ++i) {
      held.push_back(testing::connectTo(port, address));
    }
    // The held connections are taken before the case's: the service counts each as it comes.
    std::this_thread::sleep_for(c.heldOpen > 0 ? 200ms : 0ms);
    const Exchange exchange = sendAndRead(port, c.bytes, address);
    const testing::HttpReply reply = testing::parseReply(exchange.received.bytes);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_TRUE(exchange.received.closed) << c.name;
    EXPECT_LT(exchange.took, 2s) << c.name;
    if (c.status == 200) {
      EXPECT_EQ(reply.body.size(), HostileContent::kMusicBytes) << c.name;
      EXPECT_LE(exchange.received.bytes.size(), HostileContent::kMusicBytes + 512) << c.name;
    }
    for (int fd : held) {
      ::close(fd);
    }
    // The service still serves, the case's own address too once its connections are gone.
    EXPECT_TRUE(testing::waitFor(
        [&] { return testing::httpGet(port, "/", "", address).status == 200; }, 2s))
        << "after " << c.name;
    EXPECT_EQ(testing::httpGet(port, "/").body, "home") << "after " << c.name;
  }
  EXPECT_EQ(service.stop(), 0) << service.output();
}

}  // namespace
}  // namespace varnock::service
