// Two services sharing one Redis, and what happens when Redis goes away and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "service/content_service.h"
#include "service/online_tracker.h"
#include "tests/service/child_process.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

// A service on a port the system picks, counting through Redis, trusting 127.0.0.1 to name
// its clients (the test plays the proxy).
class SharedService {
 public:
  SharedService(const std::string& content, int redisPort) {
    ServiceOptions options;
    options.port = 0;
    options.contentFolder = content;
    options.threads = 2;
    options.trustedProxies = {"127.0.0.1"};
    options.redisHost = "127.0.0.1";
    options.redisPort = redisPort;
    service_ = std::make_unique<ContentService>(options, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (line.rfind("online count: ", 0) == 0) {
        notes_.push_back(line);
      }
    });
    bound_ = service_->bind();
    thread_ = std::thread([this] { service_->run(); });
  }
  ~SharedService() {
    service_->stop();
    thread_.join();
  }
  bool bound() const { return bound_; }
  // The online-count page polled as client; empty when no answer came.
  std::string poll(const std::string& client) {
    return testing::httpGet(service_->port(), "/test/online.asp",
                            "X-Forwarded-For: " + client + "\r\n")
        .body;
  }
  int status(const std::string& path) { return testing::httpGet(service_->port(), path).status; }
  // The online count's log lines: which count it gives and when that changed.
  std::vector<std::string> notes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notes_;
  }

 private:
  std::unique_ptr<ContentService> service_;
  bool bound_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> notes_;
};

int countIn(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

TEST(SharedOnlineCount, TwoServicesCountTheSameAndFallBackWhileRedisIsAway) {
  const std::string folder =
      ::testing::TempDir() + "varnock-shared-count-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/test");
  std::ofstream(folder + "/index.html") << "home";
  std::ofstream(folder + "/test/mx.txt") << "list";
  testing::RedisServer redis(VARNOCK_REDIS_SHARED_TEST_PORT, folder);
  ASSERT_TRUE(redis.start()) << redis.output();
  SharedService first(folder, redis.port());
  SharedService second(folder, redis.port());
  ASSERT_TRUE(first.bound() && second.bound());

  // Six clients spread over both: each service counts all six.
  for (int i = 1; i <= 6; ++i) {
    SharedService& service = i % 2 == 0 ? first : second;
    EXPECT_EQ(service.poll("198.51.100." + std::to_string(i)), onlineCountPhrase(i));
  }
  EXPECT_EQ(first.poll("198.51.100.1"), onlineCountPhrase(6));
  EXPECT_EQ(second.poll("198.51.100.2"), onlineCountPhrase(6));

  // Redis stops: every page is still served, and each service counts its own clients
  // (first has seen .1 .2 .4 .6, second .1 .2 .3 .5), saying so once.
  redis.stop();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(first.status("/"), 200);
    EXPECT_EQ(first.status("/test/mx.txt"), 200);
    EXPECT_EQ(first.poll("198.51.100.4"), onlineCountPhrase(4));
    EXPECT_EQ(second.poll("198.51.100.3"), onlineCountPhrase(4));
  }
  EXPECT_EQ(countIn(first.notes(), "cannot be reached"), 1)
      << ::testing::PrintToString(first.notes());
  EXPECT_EQ(countIn(second.notes(), "cannot be reached"), 1);

  // Redis is back (empty: it keeps nothing on disk). The services reconnect and share again.
  ASSERT_TRUE(redis.start()) << redis.output();
  EXPECT_TRUE(testing::waitFor([&] { return first.poll("198.51.100.7") == onlineCountPhrase(1); }));
  EXPECT_TRUE(
      testing::waitFor([&] { return second.poll("198.51.100.8") == onlineCountPhrase(2); }));
  EXPECT_EQ(first.poll("198.51.100.7"), onlineCountPhrase(2));
  EXPECT_EQ(countIn(first.notes(), "answers again"), 1);
  EXPECT_EQ(countIn(second.notes(), "answers again"), 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnock::service
