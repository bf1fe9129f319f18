/*
 * Checks option parsing, the choice of the client address and the online phrase as plain
 * functions, then the whole ContentService on a throwaway folder. Some service tests use real
 * connections through RunningService, which binds, serves from its own thread and stops in its
 * destructor. Others pass raw bytes and a peer address to answerBytes, which lets them pose as any
 * peer and put several requests on one connection. The cases of a test share one service and run
 * in order, so the online counts build on the requests before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "service/client_address.h"
#include "service/content_service.h"
#include "service/online_tracker.h"
#include "service/service_options.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

// Compiled with UTF-8 literals (as the service is): GBK bytes are written out.
const std::string kDang = "\xB5\xB1";  // 当
const std::string kXian = "\xCF\xDF";  // 线

TEST(ServiceOptions, ParsesEachOptionAndRefusesBadInput) {
  // In a refused case only args and valid matter: the loop goes on to the next case before it
  // reads the other fields.
  struct Case {
    std::vector<std::string> args;
    bool valid;
    int port;
    const char* content;
    const char* listen;
    int threads;
    // This field and the two after it have defaults, so a case without proxies or Redis can end at
    // threads.
    std::vector<std::string> trustedProxies = {};
    const char* redisHost = "";
    int redisPort = 0;
  } cases[] = {
      {{}, true, 18080, "content", "127.0.0.1", 8},
      {{"--trusted-proxy", "127.0.0.2", "--trusted-proxy", "2001:DB8:0::1", "--redis",
        "10.1.2.3:6379"},
       true,
       18080,
       "content",
       "127.0.0.1",
       8,
       {"127.0.0.2", "2001:db8::1"},
       "10.1.2.3",
       6379},
      {{"--redis", "[::1]:6380"}, true, 18080, "content", "127.0.0.1", 8, {}, "::1", 6380},
      {{"--trusted-proxy", "nginx.local"}, false, 0, "", "", 0},
      {{"--trusted-proxy", "10.0.0.0/8"}, false, 0, "", "", 0},
      {{"--redis", "localhost"}, false, 0, "", "", 0},
      {{"--redis", "localhost:0"}, false, 0, "", "", 0},
      {{"--redis", ":6379"}, false, 0, "", "", 0},
      {{"--port", "18380", "--content", "/srv/varnock"},
       true,
       18380,
       "/srv/varnock",
       "127.0.0.1",
       8},
      {{"--listen", "0.0.0.0", "--threads", "2", "--port", "0"}, true, 0, "content", "0.0.0.0", 2},
      {{"--port"}, false, 0, "", "", 0},
      {{"--port", "65536"}, false, 0, "", "", 0},
      {{"--port", "80x"}, false, 0, "", "", 0},
      {{"--port", "-1"}, false, 0, "", "", 0},
      {{"--threads", "0"}, false, 0, "", "", 0},
      {{"--content", ""}, false, 0, "", "", 0},
      {{"--verbose", "1"}, false, 0, "", "", 0},
      {{"--verbose"}, false, 0, "", "", 0},
      {{"--access-log", "yes"}, false, 0, "", "", 0},
      {{"--peer-connections", "0"}, false, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<ServiceOptions> options = parseServiceOptions(c.args, error);
    // Has to stop the test on a mismatch, since the checks below read the value inside options.
    ASSERT_EQ(options.has_value(), c.valid) << ::testing::PrintToString(c.args);
    if (!c.valid) {
      // A refusal must also say why.
      EXPECT_FALSE(error.empty());
      continue;
    }
    // Port 0 is accepted and leaves the choice to the system; 65536 is one above the highest port
    // and is refused.
    EXPECT_EQ(options->port, c.port);
    EXPECT_EQ(options->contentFolder, c.content);
    EXPECT_EQ(options->listenAddress, c.listen);
    EXPECT_EQ(options->threads, c.threads);
    EXPECT_EQ(options->trustedProxies, c.trustedProxies);
    EXPECT_EQ(options->redisHost, c.redisHost);
    // The port is what follows the last colon, and brackets keep an IPv6 host's own colons apart
    // from it: "[::1]:6380" gives the host ::1 and the port 6380.
    EXPECT_EQ(options->redisPort, c.redisPort);
  }
}

TEST(ServiceOptions, ReadsTheOperatorsSwitches) {
  struct Case {
    std::vector<std::string> args;
    bool accessLog;
    int connectionsPerPeer;
    bool help;
    bool version;
  } cases[] = {
      {{}, true, 32, false, false},
      {{"--access-log", "off", "--peer-connections", "500"}, false, 500, false, false},
      {{"--access-log", "on"}, true, 32, false, false},
      {{"--help"}, true, 32, true, false},
      {{"--port", "80", "--version", "--threads", "2"}, true, 32, false, true},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<ServiceOptions> options = parseServiceOptions(c.args, error);
    ASSERT_TRUE(options.has_value()) << ::testing::PrintToString(c.args) << ": " << error;
    // The first case passes no options, so it fixes the defaults: access log on and 32 connections
    // for a peer.
    EXPECT_EQ(options->accessLog, c.accessLog);
    EXPECT_EQ(options->connectionsPerPeer, c.connectionsPerPeer);
    EXPECT_EQ(options->help, c.help);
    // --help and --version take no value. In the last case, --version stands between two options
    // with values; if it took one, it would swallow "--threads" and leave a stray "2".
    EXPECT_EQ(options->version, c.version);
  }
}

TEST(ClientAddress, TrustsForwardedAddressesOnlyFromTrustedProxies) {
  const std::vector<std::string> proxies = {"127.0.0.2", "10.0.0.9"};
  struct Case {
    const char* peer;
    // One element for each X-Forwarded-For line; a line can itself hold several addresses with
    // commas between them.
    std::vector<std::string> forwardedFor;
    const char* realIp;
    const char* client;
  } cases[] = {
      {"203.0.113.5", {}, "", "203.0.113.5"},
      // From anyone but a trusted proxy, the headers are ignored.
      {"203.0.113.5", {"198.51.100.1"}, "198.51.100.2", "203.0.113.5"},
      {"127.0.0.1", {"198.51.100.1"}, "", "127.0.0.1"},
      // From a trusted proxy: the right end of the chain that no trusted proxy owns.
      {"127.0.0.2", {"198.51.100.1"}, "", "198.51.100.1"},
      {"127.0.0.2", {"1.2.3.4, 198.51.100.1"}, "", "198.51.100.1"},
      {"127.0.0.2", {"1.2.3.4", "198.51.100.1, 10.0.0.9"}, "", "198.51.100.1"},
      {"127.0.0.2", {" 2001:DB8::0:1 "}, "", "2001:db8::1"},
      // A hop that is not an address, or only trusted hops: X-Real-IP, else the peer.
      {"127.0.0.2", {"1.2.3.4, unknown"}, "198.51.100.7", "198.51.100.7"},
      {"127.0.0.2", {"10.0.0.9"}, "", "127.0.0.2"},
      {"127.0.0.2", {","}, "", "127.0.0.2"},
      {"127.0.0.2", {}, "198.51.100.7", "198.51.100.7"},
      {"127.0.0.2", {}, "not an address", "127.0.0.2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clientAddress(c.peer, c.forwardedFor, c.realIp, proxies), c.client)
        << c.peer << " " << ::testing::PrintToString(c.forwardedFor) << " " << c.realIp;
  }
}

TEST(OnlineTracker, PhraseBeginsAndEndsWithTheMarkers) {
  // The digit stands in a literal of its own because a hex escape takes in every hex digit that
  // follows: "\xD03" would be one escape, not a byte and a 3.
  EXPECT_EQ(onlineCountPhrase(3),
            "\xB5\xB1\xC7\xB0\xD3\xD0"
            "3"
            "\xC8\xCB\xD4\xDA\xCF\xDF");
  const std::string phrase = onlineCountPhrase(120);
  EXPECT_EQ(phrase.substr(0, 2), kDang);
  // Each marker is one GBK character of two bytes, hence the 2 here and above.
  EXPECT_EQ(phrase.substr(phrase.size() - 2), kXian);
}

// A content folder for one test, deleted with the object. Declare it before the service that reads
// it: locals are destroyed in reverse order, so the service then ends first.
class TempContent {
 public:
  TempContent() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/varnock-service-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directories(folder_ + "/test");
  }
  ~TempContent() { std::filesystem::remove_all(folder_); }
  // Replaces the whole file. The unnamed stream closes at the end of the statement, so the next
  // request finds the new bytes. Only the folder "test" exists below the root; a path into another
  // one would not be written.
  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream(folder_ + "/" + relative, std::ios::binary) << bytes;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// The service on a port the system picks, served from a thread for the test's duration.
class RunningService {
 public:
  // A failed bind does not throw, so a test has to check bound() before it calls get().
  explicit RunningService(const std::string& contentFolder) {
    ServiceOptions options;
    options.port = 0;
    options.contentFolder = contentFolder;
    options.threads = 2;
    // Lines arrive while the test may be reading them, hence the lock. The callback keeps this
    // object's address, so the object has to stay where it is and outlive the serving.
    service_ = std::make_unique<ContentService>(options, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
    });
    // Binding happens here and not in the thread, so the test learns of a failure, and port() can
    // be asked for the port the system picked as soon as the constructor is done.
    bound_ = service_->bind();
    if (bound_) {
      thread_ = std::thread([this] { service_->run(); });
    }
  }
  // The order matters: run() goes on until stop(), so joining first would wait forever. The thread
  // has to be joined before the members go, since destroying a joinable std::thread ends the
  // program and a late log line would use a dead mutex. Without a successful bind there is no
  // thread to join.
  ~RunningService() {
    service_->stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  bool bound() const { return bound_; }
  testing::HttpReply get(const std::string& path) const {
    return testing::httpGet(service_->port(), path);
  }
  // Returns a copy made under the lock, so the test can search it while more lines arrive. To see
  // later lines, it has to call again.
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  std::unique_ptr<ContentService> service_;
  bool bound_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST(ContentService, ServesTheFourResources) {
  TempContent content;
  const std::string home = "<html>#2.0# \xA3\xA1http://u/\xA3\xA1</html>";
  // The literal is split because \xC5 would otherwise take in the hex digits A1A2 and so on that
  // follow it.
  const std::string supporters =
      "ASD\xD5\xC5"
      "A1A2A3A4A5ASD\r\n";
  // The length is given because the bytes hold zeros: built from the pointer alone, the string
  // would end after 4 of the 7 bytes.
  const std::string music("\xFF\xFB\x14\xC0\0\0\0", 7);
  content.write("index.html", home);
  content.write("test/mx.txt", supporters);
  content.write("test/1.MP3", music);
  RunningService service(content.folder());
  ASSERT_TRUE(service.bound());

  // Only the exact paths are served. Dot segments, doubled or trailing slashes and an escaped zero
  // byte get the same 404 as an unknown name, and so does index.html under its own name. Paths
  // such as /test/mx_txt show that the dot in a route matches only a dot.
  struct Case {
    const char* path;
    int status;
    std::string body;
  } cases[] = {
      {"/", 200, home},
      {"/test/mx.txt", 200, supporters},
      {"/test/1.MP3", 200, music},
      {"/index.html", 404, "not found"},
      {"/test/", 404, "not found"},
      {"/test/../index.html", 404, "not found"},
      {"/test/mx.txt/../../../etc/passwd", 404, "not found"},
      {"/a%0Ab%0D%00", 404, "not found"},
      {"/test/%2e%2e/index.html", 404, "not found"},
      {"/test/%2E%2E%2Findex.html", 404, "not found"},
      {"/%2e%2e/%2e%2e/etc/passwd", 404, "not found"},
      {"/test/..%2f..%2f..%2fetc%2fpasswd", 404, "not found"},
      {"/test/mx.txt%00.html", 404, "not found"},
      {"/test/./mx.txt", 404, "not found"},
      {"//test/mx.txt", 404, "not found"},
      {"/test/mx.txt/", 404, "not found"},
      {"/test/mx_txt", 404, "not found"},
      {"/test/1xMP3", 404, "not found"},
      {"/test/online_asp", 404, "not found"},
  };
  for (const Case& c : cases) {
    const testing::HttpReply reply = service.get(c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
  // The count is 1 because this is the first request for the online page; the requests above came
  // from the same address but did not count.
  EXPECT_EQ(service.get("/test/online.asp").body, onlineCountPhrase(1));

  // One log line per request, naming the path and the status. A line is written just after
  // its answer is sent, so the last one may come a moment after the client has it.
  std::vector<std::string> log = service.log();
  // Waits up to 100 times 20 ms, about 2 seconds, for one line per case and one for the online
  // page.
  for (int wait = 0; wait < 100 && log.size() < std::size(cases) + 1; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = service.log();
  }
  // An exact count, so a request logged twice fails as well as one not logged.
  ASSERT_EQ(log.size(), std::size(cases) + 1);
  // Lines of requests on different connections may come in either order.
  auto logged = [&log](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&part](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  // The blank after 200 is part of the search, so the status has to end there.
  EXPECT_TRUE(logged("127.0.0.1 GET / 200 ")) << ::testing::PrintToString(log);
  EXPECT_TRUE(logged(" GET /test/online.asp 200 ")) << ::testing::PrintToString(log);
  // The path is logged with its escapes as they were sent. Decoded, %0A would be a line feed and
  // split the entry into two lines.
  EXPECT_TRUE(logged(" GET /a%0Ab%0D%00 404 ")) << ::testing::PrintToString(log);
}

TEST(ContentService, CountsClientsByForwardedAddressOnlyFromTrustedProxies) {
  // Stays empty, since the online page is answered without a content file.
  TempContent content;
  ServiceOptions options;
  options.contentFolder = content.folder();
  options.trustedProxies = {"127.0.0.2"};
  // Never bound or run: answerBytes takes the peer as an argument, so the test can be both the
  // proxy and a stranger.
  ContentService service(options, [](const std::string&) {});
  struct Case {
    const char* peer;
    const char* headers;
    int expected;
  } cases[] = {
      {"127.0.0.2", "X-Forwarded-For: 198.51.100.1\r\n", 1},
      {"127.0.0.2", "X-Forwarded-For: 198.51.100.2\r\n", 2},
      {"127.0.0.2", "X-Real-IP: 198.51.100.1\r\n", 2},
      // Not from the proxy: the forged header is ignored and the peer counts, once.
      {"127.0.0.1", "X-Forwarded-For: 198.51.100.3\r\n", 3},
      {"127.0.0.1", "X-Forwarded-For: 198.51.100.4\r\nX-Real-IP: 198.51.100.5\r\n", 3},
      {"127.0.0.2", "", 4},
  };
  for (const Case& c : cases) {
    const std::string answer = service.answerBytes(
        std::string("GET /test/online.asp HTTP/1.1\r\nHost: varnock\r\n") + c.headers + "\r\n",
        c.peer);
    // The body starts after the 4 characters of the blank line that ends the head.
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), onlineCountPhrase(c.expected))
        << c.peer << " " << c.headers;
  }
}

TEST(ContentService, AnswersEveryRequestOfAConnectionInTurn) {
  TempContent content;
  content.write("index.html", "home");
  ServiceOptions options;
  options.contentFolder = content.folder();
  ContentService service(options, [](const std::string&) {});
  // Four requests in one go. The 404 in the middle must not end the connection; only "Connection:
  // close" in the third does.
  const std::string answers = service.answerBytes(
      "GET / HTTP/1.1\r\nHost: a\r\n\r\nGET /nothing HTTP/1.1\r\nHost: a\r\n\r\n"
      "GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\nGET / HTTP/1.1\r\n\r\n",
      "127.0.0.1");
  std::vector<std::string> statusLines;
  // Finds each answer by its status line, which works because the bodies here, "home" and "not
  // found", do not hold that text. Searching from at + 1 moves past the match just found.
  for (std::size_t at = answers.find("HTTP/1.1 "); at != std::string::npos;
       at = answers.find("HTTP/1.1 ", at + 1)) {
    statusLines.push_back(answers.substr(at, answers.find("\r\n", at) - at));
  }
  // The request after "Connection: close" is not answered.
  EXPECT_EQ(statusLines, (std::vector<std::string>{"HTTP/1.1 200 OK", "HTTP/1.1 404 Not Found",
                                                   "HTTP/1.1 200 OK"}));
}

TEST(ContentService, AnswersEachRouteByMethodAndPath) {
  TempContent content;
  content.write("index.html", "home");
  ServiceOptions options;
  options.contentFolder = content.folder();
  ContentService service(options, [](const std::string&) {});
  // An unknown path wins over a wrong method: POST /nothing gets 404, while POST on a known path
  // gets 405. %2E and %68 are a dot and an h and reach their routes, but %2F stays an escape and
  // does not act as a slash. Both online cases expect a count of 1 because the same peer asks
  // twice.
  struct Case {
    std::string requestLine;
    int status;
    std::string body;
    std::string headLine = "";  // a header line the answer has
  } cases[] = {
      {"GET / HTTP/1.1", 200, "home", "Content-Type: text/html\r\n"},
      {"HEAD / HTTP/1.1", 200, "", "Content-Length: 4\r\n"},
      {"GET /?page=2 HTTP/1.1", 200, "home"},
      {"GET /healthz HTTP/1.1", 200, "ok\n", "Cache-Control: no-cache\r\n"},
      // Escapes of unreserved characters mean the characters; other escapes do not.
      {"GET /test/online%2Easp HTTP/1.1", 200, onlineCountPhrase(1)},
      {"GET /%68ealthz HTTP/1.1", 200, "ok\n"},
      {"GET /test%2Fonline.asp HTTP/1.1", 404, "not found"},
      {"GET /test/online.asp?x=%2F HTTP/1.1", 200, onlineCountPhrase(1)},
      {"POST / HTTP/1.1", 405, "method not allowed", "Allow: GET, HEAD\r\n"},
      {"DELETE /test/mx.txt HTTP/1.1", 405, "method not allowed"},
      {"POST /nothing HTTP/1.1", 404, "not found"},
      {"GET http://varnock/ HTTP/1.1", 404, "not found"},
      {"GET / HTTP/1.0", 200, "home", "Connection: close\r\n"},
  };
  for (const Case& c : cases) {
    const testing::HttpReply reply = testing::parseReply(
        service.answerBytes(c.requestLine + "\r\nHost: varnock\r\n\r\n", "127.0.0.1"));
    EXPECT_EQ(reply.status, c.status) << c.requestLine;
    EXPECT_EQ(reply.body, c.body) << c.requestLine;
    // A case gives its header line with the CRLF, so the value has to match to its end:
    // "Content-Length: 4" would also be found in a length of 40.
    EXPECT_NE(reply.head.find(c.headLine), std::string::npos) << c.requestLine << "\n"
                                                              << reply.head;
  }
}

TEST(ContentService, OwnersEditsShowAtOnceAndMissingFilesAreNotFound) {
  TempContent content;
  // The service has to start on a folder with no index.html; the missing file only turns into a
  // 404 when it is asked for.
  RunningService service(content.folder());
  ASSERT_TRUE(service.bound());
  EXPECT_EQ(service.get("/").status, 404);
  content.write("index.html", "first");
  EXPECT_EQ(service.get("/").body, "first");
  // Written right after the answer before it and with no restart, so a copy of "first" kept by the
  // service would show in the next check.
  content.write("index.html", "second #1.3#");
  EXPECT_EQ(service.get("/").body, "second #1.3#");
}

}  // namespace
}  // namespace varnock::service
