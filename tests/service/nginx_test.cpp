// The deployment's nginx site in front of two services that share one Redis: clients are
// counted by the address they reach nginx from, a client address forged by a request straight
// to a service is ignored, byte ranges are bounded, and the services' figures stay private.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "service/online_tracker.h"
#include "tests/service/child_process.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

using namespace std::chrono_literals;

// One HTTP/1.0 GET from sourceAddress (any 127.x.y.z: all of them are this machine) to
// 127.0.0.1:port; the body of the answer, empty when none came.
std::string getFrom(const std::string& sourceAddress, int port, const std::string& path,
                    const std::string& headers = "") {
  const int fd = testing::connectTo(port, sourceAddress);
  if (fd < 0) {
    return {};
  }
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: varnock\r\n" + headers + "\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const std::string answer = testing::receiveUntilClosed(fd, 5s).bytes;
  ::close(fd);
  const std::size_t body = answer.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

// The site of deploy/nginx on this test's ports, inside a main configuration whose files all
// live in folder.
bool writeNginxConfig(const std::string& folder, int upstreamA, int upstreamB) {
  std::string site = testing::fileText(std::string(VARNOCK_DEPLOY_DIR) + "/nginx/varnock.conf");
  auto replace = [&site](const std::string& from, const std::string& to) {
    const std::size_t at = site.find(from);
    if (at == std::string::npos) {
      return false;
    }
    site.replace(at, from.size(), to);
    return true;
  };
  if (!replace("listen 80;", "listen 127.0.0.1:" + std::to_string(VARNOCK_NGINX_TEST_PORT) + ";") ||
      !replace("127.0.0.1:18081", "127.0.0.1:" + std::to_string(upstreamA)) ||
      !replace("127.0.0.1:18082", "127.0.0.1:" + std::to_string(upstreamB))) {
    return false;
  }
  std::ofstream(folder + "/varnock.conf") << site;
  for (const char* temp : {"body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    std::filesystem::create_directories(folder + "/tmp/" + temp);
  }
  std::ofstream main(folder + "/nginx.conf");
  // As root, nginx's workers would otherwise change to an unprivileged user that cannot
  // write this folder.
  if (::geteuid() == 0) {
    main << "user root;\n";
  }
  main << "daemon off;\nworker_processes 1;\npid " << folder << "/nginx.pid;\nerror_log " << folder
       << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log " << folder
       << "/access.log;\n";
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    const std::string name = temp;
    main << "  " << temp << "_temp_path " << folder << "/tmp/"
         << (name == "client_body" ? "body" : name) << ";\n";
  }
  main << "  include " << folder << "/varnock.conf;\n}\n";
  return static_cast<bool>(main);
}

TEST(BehindNginx, CountsClientsByTheAddressTheyReachNginxFrom) {
  const std::string folder = ::testing::TempDir() + "varnock-nginx-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);

  testing::RedisServer redis(VARNOCK_NGINX_REDIS_TEST_PORT, folder);
  ASSERT_TRUE(redis.start()) << redis.output();
  // The services take ports the system picks, which nginx is then pointed at.
  auto service = [&](const std::string& name) {
    return std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{VARNOCK_SERVICE_PROGRAM, "--port", "0", "--content",
                                 VARNOCK_SAMPLE_CONTENT, "--threads", "2", "--trusted-proxy",
                                 "127.0.0.2", "--redis",
                                 "127.0.0.1:" + std::to_string(VARNOCK_NGINX_REDIS_TEST_PORT)},
        folder + "/service-" + name + ".log");
  };
  auto first = service("first");
  auto second = service("second");
  ASSERT_TRUE(first->start() && second->start());
  ASSERT_TRUE(testing::waitFor([&] {
    return testing::servingPort(first->output()) > 0 && testing::servingPort(second->output()) > 0;
  })) << first->output()
      << second->output();
  const int firstPort = testing::servingPort(first->output());
  ASSERT_TRUE(writeNginxConfig(folder, firstPort, testing::servingPort(second->output())))
      << "the site no longer has the lines this test adapts";
  testing::ChildProcess nginx(
      {VARNOCK_NGINX, "-p", folder, "-c", folder + "/nginx.conf", "-e", folder + "/error.log"},
      folder + "/nginx.out");
  ASSERT_TRUE(nginx.start());
  ASSERT_TRUE(testing::waitFor([] { return testing::portAnswers(VARNOCK_NGINX_TEST_PORT); }))
      << nginx.output() << testing::fileText(folder + "/error.log");

  const int port = VARNOCK_NGINX_TEST_PORT;
  EXPECT_EQ(getFrom("127.0.0.1", port, "/"),
            testing::fileText(std::string(VARNOCK_SAMPLE_CONTENT) + "/index.html"));
  // Five clients, each polling twice; nginx spreads the polls over both services. A header a
  // client sends itself through nginx changes nothing.
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= 5; ++i) {
      const int expected = round == 0 ? i : 5;
      EXPECT_EQ(getFrom("127.0.0.1" + std::to_string(i), port, "/test/online.asp",
                        "X-Forwarded-For: 198.51.100." + std::to_string(i) + "\r\n"),
                onlineCountPhrase(expected))
          << "client 127.0.0.1" << i << " round " << round;
    }
  }
  // Straight to a service, not through nginx: forged addresses are ignored, and the sender
  // counts once, by its own address.
  for (const char* forged : {"198.51.100.20", "198.51.100.21"}) {
    EXPECT_EQ(
        getFrom("127.0.0.1", firstPort, "/test/online.asp",
                std::string("X-Forwarded-For: ") + forged + "\r\nX-Real-IP: " + forged + "\r\n"),
        onlineCountPhrase(6));
  }
  // nginx cuts ranges itself and never sends more than the file: one range from an answer it
  // proxies; for several it sends the whole file.
  const std::string music = testing::fileText(std::string(VARNOCK_SAMPLE_CONTENT) + "/test/1.MP3");
  std::string overlapping = "bytes=0-";
  while (overlapping.size() < 8000) {
    overlapping += ",0-";
  }
  struct RangeCase {
    const char* name;
    std::string range;
    int status;
    std::string body;
  } ranges[] = {
      {"one range", "bytes=0-95", 206, music.substr(0, 96)},
      {"the last bytes", "bytes=-4", 206, music.substr(music.size() - 4)},
      {"two ranges apart", "bytes=0-3,96-99", 200, music},
      {"more ranges than are honoured", "bytes=0-0,2-2,4-4,6-6,8-8", 200, music},
      {"thousands of overlapping ranges", overlapping, 200, music},
  };
  for (const RangeCase& c : ranges) {
    const testing::HttpReply reply =
        testing::httpGet(port, "/test/1.MP3", "Range: " + c.range + "\r\n");
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_LE(reply.body.size(), music.size()) << c.name;
    EXPECT_EQ(reply.body, c.body) << c.name;
  }
  // The figures are read on an instance's own port, where Redis is seen answering.
  EXPECT_EQ(testing::httpGet(port, "/metrics").status, 404);
  const std::string figures = testing::httpGet(firstPort, "/metrics").body;
  EXPECT_NE(figures.find("\nvarnock_redis_up 1\n"), std::string::npos) << figures;

  EXPECT_EQ(nginx.stop(), 0) << testing::fileText(folder + "/error.log");
  EXPECT_EQ(first->stop(), 0);
  EXPECT_EQ(second->stop(), 0);
  // Both services answered polls.
  EXPECT_NE(first->output().find("GET /test/online.asp 200"), std::string::npos);
  EXPECT_NE(second->output().find("GET /test/online.asp 200"), std::string::npos);
  redis.stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnock::service
