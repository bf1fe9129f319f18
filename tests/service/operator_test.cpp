// The real service program as its operator meets it: the command line's --help and
// --version, readiness told to systemd, /healthz, /metrics and the access log.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/service/child_process.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

using namespace std::chrono_literals;

// A directory of its own for one test, holding the least content the service needs here. The
// destructor deletes the whole tree, logs and socket included, so each test declares its Folder
// first: it is then destroyed last, after whatever still uses files in it.
class Folder {
 public:
  // The process id keeps test programs running at the same time apart; within one process, only a
  // different name does.
  explicit Folder(const std::string& name)
      : path_(::testing::TempDir() + name + "-" + std::to_string(::getpid())) {
    std::filesystem::create_directories(path_ + "/content/test");
    // The temporary stream is closed at the end of this statement, so the page is complete before
    // a service starts.
    std::ofstream(path_ + "/content/index.html") << "home";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string content() const { return path_ + "/content"; }

 private:
  std::string path_;
};

// The lines of text, in order.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A newline at the very end adds no empty line, so the size of the result is the number of lines
  // logged.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Runs the program once for each set of arguments, waits until it ends by itself, then compares
// the exit status and everything it printed.
TEST(ServiceCommandLine, HelpAndVersionSayWhatTheyShouldAndEndAtOnce) {
  Folder folder("varnock-flags");
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    // In these patterns [^]* matches any text, newlines included, where .* would stop at the end
    // of a line.
    std::string output;  // a pattern the whole output matches
  } cases[] = {
      {{"--help"}, 0, "usage: varnock-service \\[--port N\\][^]*--access-log on\\|off[^]*"},
      {{"--version"}, 0, "varnock-service [0-9]+\\.[0-9]+\n"},
      {{"--port", "1", "--version"}, 0, "varnock-service [0-9]+\\.[0-9]+\n"},
      {{"--port"}, 2, "varnock-service: --port needs a value\nusage: [^]*"},
      {{"--access-log", "sometimes"}, 2, "varnock-service: bad value for --access-log[^]*"},
      {{"--peer-connections", "0"}, 2, "varnock-service: bad value for --peer-connections[^]*"},
      {{"--verbose"}, 2, "varnock-service: unknown option --verbose\n[^]*"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {VARNOCK_SERVICE_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The position in the array names the log, flags-0.log for the first case; this works because
    // c is a reference into the array, not a copy.
    const std::string log = folder.path() + "/flags-" + std::to_string(&c - cases) + ".log";
    testing::ChildProcess program(argv, log);
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.waitForExit(), c.exitStatus) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(std::regex_match(program.output(), std::regex(c.output)))
        << ::testing::PrintToString(c.args) << "\n"
        << program.output();
  }
}

// What the service sends to the socket systemd names in NOTIFY_SOCKET.
class NotifySocket {
 public:
  // Binds a datagram socket at path. This has to happen before the service starts, or its first
  // message would have nowhere to go. A file already at that path would make bind fail, so it is
  // removed first.
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() writes no terminating zero; the zeroed address provides it, which is why the last
    // byte is left out.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::unlink(path.c_str());
    // Also false when socket() failed, since bind then gets -1. A constructor cannot use
    // ASSERT_TRUE, so the test checks bound().
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // Closing a bound Unix socket leaves its file behind, so the file is removed separately.
  ~NotifySocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool bound() const { return bound_; }
  // The next message, or empty when none came within the deadline.
  std::string next(std::chrono::milliseconds deadline = 5s) {
    pollfd one{fd_, POLLIN, 0};
    // Zero means the deadline passed and -1 an error; both give an empty message. Without this
    // wait recv could block forever.
    if (::poll(&one, 1, static_cast<int>(deadline.count())) != 1) {
      return {};
    }
    char message[1024];
    // One recv takes one whole datagram, so messages never run together and come out one at a
    // time.
    const ssize_t n = ::recv(fd_, message, sizeof message, 0);
    return n > 0 ? std::string(message, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

// One service is taken through its life, and its figures and log are then compared with exactly
// the requests made here. A request added to this test changes the counts in the metrics and the
// list of expected log lines.
TEST(ServiceForOperators, ReportsReadinessHealthAndFiguresAndLogsWithTimes) {
  Folder folder("varnock-operator");
  NotifySocket notify(folder.path() + "/notify");
  ASSERT_TRUE(notify.bound());
  ::setenv("NOTIFY_SOCKET", (folder.path() + "/notify").c_str(), 1);
  testing::ServiceProgram service({"--content", folder.content(), "--threads", "2"},
                                  folder.path() + "/service.log");
  // Kept in a variable so that NOTIFY_SOCKET is unset even when the start fails; an ASSERT_TRUE
  // here would return first and leave it set for later tests.
  const bool started = service.start();
  ::unsetenv("NOTIFY_SOCKET");
  ASSERT_TRUE(started) << service.output();
  const std::string ready = notify.next();
  EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready;
  // The port is not known in advance, so the text is checked only up to the colon.
  EXPECT_NE(ready.find("STATUS=serving " + folder.content() + " on 127.0.0.1:"), std::string::npos)
      << ready;
  const int port = service.port();

  // A prober of the health page is counted as no client.
  for (int i = 0; i < 3; ++i) {
    const testing::HttpReply health = testing::httpGet(port, "/healthz", "", "127.0.3.1");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
  }
  const std::string online = testing::httpGet(port, "/test/online.asp", "", "127.0.3.2").body;
  // The digit stands in a literal of its own because a hex escape takes in every hex digit after
  // it: "\xD0" followed directly by 1 would be read as one escape. Six bytes, the digit and six
  // more make the 13 in the access log below.
  EXPECT_EQ(online,
            "\xB5\xB1\xC7\xB0\xD3\xD0"
            "1"
            "\xC8\xCB\xD4\xDA\xCF\xDF");
  EXPECT_EQ(testing::httpGet(port, "/nothing").status, 404);
  const int junk = testing::connectTo(port);
  ::send(junk, "\x16\x03\x01", 3, MSG_NOSIGNAL);
  EXPECT_EQ(testing::parseReply(testing::receiveUntilClosed(junk, 5s).bytes).status, 400);
  ::close(junk);

  // Four answers of 200, one each of 404 and 400; one client online; the one connection open
  // is the one asking. No Redis, so no Redis line. The service sees the earlier connections
  // close a moment after their clients let go (later still on a busy machine): it is asked
  // until only the asking one is open, and each answer before the last is a 200 of its own.
  testing::HttpReply metrics;
  // Starts at -1 because the loop also counts its last answer: one round gives 0, three rounds
  // give 2 and so 4 + 2 = 6 answers of 200. The answer being read is not in its own count.
  int earlierAnswers = -1;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  do {
    metrics = testing::httpGet(port, "/metrics");
    ++earlierAnswers;
  } while (metrics.body.find("varnock_open_connections 1\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(metrics.status, 200);
  EXPECT_NE(metrics.head.find("Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"),
            std::string::npos);
  // The whole text is compared, so an additional figure, another status code or a different order
  // fails too.
  EXPECT_EQ(metrics.body,
            "# HELP varnock_requests_total Answers given since the service started, by HTTP "
            "status.\n"
            "# TYPE varnock_requests_total counter\n"
            "varnock_requests_total{code=\"200\"} " +
                std::to_string(4 + earlierAnswers) +
                "\n"
                "varnock_requests_total{code=\"400\"} 1\n"
                "varnock_requests_total{code=\"404\"} 1\n"
                "# HELP varnock_online_clients Clients that polled the online count within the "
                "window.\n"
                "# TYPE varnock_online_clients gauge\n"
                "varnock_online_clients 1\n"
                "# HELP varnock_open_connections Client connections open now.\n"
                "# TYPE varnock_open_connections gauge\n"
                "varnock_open_connections 1\n");

  EXPECT_EQ(service.stop(), 0);
  // The readiness message was already taken from the socket, so this must be the very next one
  // sent.
  EXPECT_NE(notify.next().find("STOPPING=1"), std::string::npos);
  // Every line begins with its time; one line per answer, a refusal's without method or path.
  const std::vector<std::string> lines = linesOf(service.output());
  const std::regex timed("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .+");
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, timed)) << line;
  }
  // Beginnings of lines, without their times. The parts that vary are left off: the folder and
  // port served, and the size of the metrics.
  std::vector<std::string> expected = {"varnock-service: serving ",
                                       "127.0.3.1 GET /healthz 200 3",
                                       "127.0.3.1 GET /healthz 200 3",
                                       "127.0.3.1 GET /healthz 200 3",
                                       "127.0.3.2 GET /test/online.asp 200 13",
                                       "127.0.0.1 GET /nothing 404 9",
                                       "127.0.0.1 - - 400 0",
                                       "127.0.0.1 GET /metrics 200 ",
                                       "varnock-service: stopped"};
  // Goes in before the last entry, so that "stopped" stays at the end: with two earlier answers,
  // three metrics lines come before it.
  expected.insert(expected.end() - 1, static_cast<std::size_t>(earlierAnswers),
                  "127.0.0.1 GET /metrics 200 ");
  // Must be an ASSERT: the loop below uses the positions of one list to index the other.
  ASSERT_EQ(lines.size(), expected.size()) << service.output();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The time takes 20 characters: ten for the date, a space, eight for the clock and another
    // space.
    EXPECT_EQ(lines[i].substr(20, expected[i].size()), expected[i]);
  }
}

// With Redis unreachable the service still starts, serves pages and answers polls; the loss shows
// in the metrics and in one log line.
TEST(ServiceForOperators, WithoutTheAccessLogSaysOnlyWhatChangesAndReportsRedisAway) {
  Folder folder("varnock-quiet");
  // Nothing listens on port 1: Redis cannot be reached.
  testing::ServiceProgram service(
      {"--content", folder.content(), "--access-log", "off", "--redis", "127.0.0.1:1"},
      folder.path() + "/service.log");
  ASSERT_TRUE(service.start()) << service.output();
  const int port = service.port();
  EXPECT_EQ(testing::httpGet(port, "/").body, "home");
  const std::string online = testing::httpGet(port, "/test/online.asp").body;
  EXPECT_NE(online.find("1"), std::string::npos) << "counted by the instance alone";
  const std::string metrics = testing::httpGet(port, "/metrics").body;
  // The leading newline and the joined lines require the value to follow directly after its TYPE
  // line.
  EXPECT_NE(metrics.find("\n# TYPE varnock_redis_up gauge\nvarnock_redis_up 0\n"),
            std::string::npos)
      << metrics;
  EXPECT_EQ(service.stop(), 0);
  const std::vector<std::string> lines = linesOf(service.output());
  // Three requests were answered, yet only start, Redis failure and stop are logged. An ASSERT
  // again, as the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u) << service.output();
  EXPECT_NE(lines[0].find(" varnock-service: serving "), std::string::npos);
  EXPECT_NE(lines[1].find(" online count: Redis at 127.0.0.1:1 cannot be reached"),
            std::string::npos);
  EXPECT_NE(lines[2].find(" varnock-service: stopped"), std::string::npos);
}

}  // namespace
}  // namespace varnock::service
