// One table of polls, run against the in-memory tracker and the one kept in a real Redis.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "service/client_key.h"
#include "service/online_tracker.h"
#include "service/redis_online_tracker.h"
#include "tests/service/child_process.h"

namespace varnock::service {
namespace {

using std::chrono::seconds;

struct Poll {
  const char* client;
  int atSecond;
  int expected;
};

struct TrackerCase {
  const char* name;
  std::vector<Poll> polls;
};

// The window is 12 s; a client counts while its last poll is at most that old.
const TrackerCase kCases[] = {
    {"ExpiresClientsOlderThanTheWindow",
     {{"10.0.0.1", 0, 1},
      {"10.0.0.1", 3, 1},
      {"10.0.0.2", 4, 2},
      {"10.0.0.3", 6, 3},
      {"10.0.0.1", 15, 3},  // .2 seen at 4 and .3 at 6: both within 12 s of 15
      {"10.0.0.1", 16, 3},  // .2 is exactly 12 s old: still counted
      {"10.0.0.1", 17, 2},  // .2 is 13 s old
      {"10.0.0.1", 40, 1}}},
    {"CountsAClientOnceHoweverOftenItPolls",
     {{"10.0.0.1", 0, 1},
      {"10.0.0.1", 0, 1},
      {"10.0.0.1", 1, 1},
      {"2001:db8::1", 1, 2},
      {"2001:db8::1", 2, 2}}},
    {"RepollsKeepAClientOnline",
     {{"10.0.0.1", 0, 1},
      {"10.0.0.2", 1, 2},
      {"10.0.0.1", 10, 2},
      {"10.0.0.1", 20, 1},
      {"10.0.0.1", 30, 1},
      {"10.0.0.3", 31, 2}}},
    {"ClockJumpingForwardExpiresEveryone",
     {{"10.0.0.1", 0, 1}, {"10.0.0.2", 1, 2}, {"10.0.0.3", 5000, 1}, {"10.0.0.1", 5001, 2}}},
    {"ClockJumpingBackLosesNoClientAndCountsNoneTwice",
     {{"10.0.0.1", 100, 1},
      {"10.0.0.2", 40, 2},
      {"10.0.0.1", 41, 2},
      {"10.0.0.2", 42, 2},
      {"10.0.0.3", 113, 1}}},  // once the clock is past the old time, the old polls expire
};

// Makes a tracker whose window is 12 s; each call a fresh, empty one.
using TrackerFactory = std::function<std::unique_ptr<OnlineTracker>()>;

class OnlineTrackerTable : public ::testing::TestWithParam<const char*> {
 public:
  static void SetUpTestSuite() {
    folder_ = new std::string(::testing::TempDir() + "varnock-tracker-redis-" +
                              std::to_string(::getpid()));
    std::filesystem::create_directories(*folder_);
    redis_ = new testing::RedisServer(VARNOCK_REDIS_TEST_PORT, *folder_);
    redisStarted_ = redis_->start();
  }
  static void TearDownTestSuite() {
    delete redis_;
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

 protected:
  std::unique_ptr<OnlineTracker> makeTracker() {
    if (std::string(GetParam()) == "memory") {
      return std::make_unique<MemoryOnlineTracker>(seconds(12));
    }
    // A key of its own for every tracker: the cases do not see each other's clients.
    static int made = 0;
    return std::make_unique<RedisOnlineTracker>("127.0.0.1", VARNOCK_REDIS_TEST_PORT, seconds(12),
                                                "test:" + std::to_string(++made));
  }
  bool ready() const { return std::string(GetParam()) == "memory" || redisStarted_; }

  static std::string* folder_;
  static testing::RedisServer* redis_;
  static bool redisStarted_;
};

std::string* OnlineTrackerTable::folder_ = nullptr;
testing::RedisServer* OnlineTrackerTable::redis_ = nullptr;
bool OnlineTrackerTable::redisStarted_ = false;

TEST_P(OnlineTrackerTable, CountsAsTheTableSays) {
  ASSERT_TRUE(ready()) << "redis-server did not start: " << redis_->output();
  for (const TrackerCase& c : kCases) {
    std::unique_ptr<OnlineTracker> tracker = makeTracker();
    for (const Poll& p : c.polls) {
      // Far from zero, so that the window reaches back before no time the clock can hold.
      const TrackerTime at = std::chrono::hours(1000) + seconds(p.atSecond);
      EXPECT_EQ(tracker->poll(p.client, at), std::optional<int>(p.expected))
          << c.name << ": " << p.client << " at " << p.atSecond;
      // Asking for the count at the same moment records nothing and gives the same number.
      EXPECT_EQ(tracker->count(at), std::optional<int>(p.expected)) << c.name;
    }
    // Long after the last poll, nobody is online.
    const int last = c.polls.back().atSecond;
    EXPECT_EQ(tracker->count(std::chrono::hours(1000) + seconds(last + 60)), std::optional<int>(0))
        << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(MemoryAndRedis, OnlineTrackerTable, ::testing::Values("memory", "redis"));

// The in-memory tracker against the plainest count there is: every client's last poll in a map,
// all of them looked at on every poll. Thousands of clients, so that the table and the queue
// grow and wrap, with removals in every part of the table; the clock now and then steps back or
// jumps ahead.
TEST(MemoryOnlineTracker, CountsAsASimpleMapDoesOverManyPolls) {
  constexpr std::int64_t kWindow = 12000;
  MemoryOnlineTracker tracker{std::chrono::milliseconds(kWindow)};
  std::map<std::string, std::int64_t> lastSeen;
  std::mt19937 random(12);
  std::int64_t clock = 1000000;
  std::int64_t latest = clock;
  for (int i = 0; i < 30000; ++i) {
    const int roll = static_cast<int>(random() % 1000);
    clock += roll == 0   ? 20000
             : roll < 10 ? -static_cast<std::int64_t>(random() % 5000)
                         : static_cast<std::int64_t>(random() % 7);
    const unsigned id = random() % 3000;
    const std::string client =
        id % 3 == 0 ? "2001:db8::" + std::to_string(id)
                    : "10.0." + std::to_string(id / 256) + "." + std::to_string(id % 256);
    latest = std::max(latest, clock);
    lastSeen[client] = latest;
    for (auto it = lastSeen.begin(); it != lastSeen.end();) {
      it = latest - it->second > kWindow ? lastSeen.erase(it) : std::next(it);
    }
    ASSERT_EQ(tracker.poll(client, TrackerTime(clock)), static_cast<int>(lastSeen.size()))
        << "poll " << i << " by " << client;
  }
}

// One client, one key, however its address is written; another address, another key.
TEST(ClientKey, IsTheAddressNotItsSpelling) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"10.0.0.1", "10.0.0.1", true},
      {"10.0.0.1", "::ffff:10.0.0.1", true},
      {"2001:db8::1", "2001:DB8:0:0::1", true},
      {"10.0.0.1", "10.0.0.2", false},
      {"10.0.0.1", "1.0.0.10", false},
      {"10.0.0.1", "::10.0.0.1", false},
      {"2001:db8::1", "2001:db8::1:0", false},
      {"peer-without-address", "peer-without-address", true},
      {"peer-without-address", "other-peer", false},
      {"10.0.0.1", "10.0.0.01", false},  // not an address: a text of its own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clientKey(c.a) == clientKey(c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(RedisOnlineTracker, GivesNothingWhileRedisIsAwayAndCountsAgainOnceItIsBack) {
  const std::string folder =
      ::testing::TempDir() + "varnock-tracker-away-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  RedisOnlineTracker tracker("127.0.0.1", VARNOCK_REDIS_AWAY_TEST_PORT, seconds(12));
  const TrackerTime t0 = std::chrono::hours(1000);
  EXPECT_EQ(tracker.poll("10.0.0.1", t0), std::nullopt);
  EXPECT_FALSE(tracker.lastError().empty());
  {
    testing::RedisServer redis(VARNOCK_REDIS_AWAY_TEST_PORT, folder);
    ASSERT_TRUE(redis.start()) << redis.output();
    // A new connection is tried at most once a second.
    EXPECT_TRUE(testing::waitFor([&] { return tracker.poll("10.0.0.1", t0).has_value(); }));
    EXPECT_EQ(tracker.poll("10.0.0.2", t0), std::optional<int>(2));
    redis.stop();
    EXPECT_EQ(tracker.poll("10.0.0.1", t0), std::nullopt);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnock::service
