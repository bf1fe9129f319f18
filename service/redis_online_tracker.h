// The online count kept in a Redis sorted set, shared by every service instance that uses
// the same Redis: member = client, score = last poll time.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "service/online_tracker.h"

struct redisContext;

namespace varnock::service {

class RedisOnlineTracker final : public OnlineTracker {
 public:
  // Times given to poll must come from one clock for every instance (the wall clock).
  RedisOnlineTracker(std::string host, int port, std::chrono::milliseconds window,
                     std::string key = "varnock:online");
  ~RedisOnlineTracker() override;
  RedisOnlineTracker(const RedisOnlineTracker&) = delete;
  RedisOnlineTracker& operator=(const RedisOnlineTracker&) = delete;

  // One round trip: the update, the expiry and the count go in one MULTI/EXEC. Nothing when
  // Redis cannot be reached or answers wrongly; then no new connection is tried for a second.
  std::optional<int> poll(const std::string& client, TrackerTime now) override;
  // One round trip: the members whose score is within the window.
  std::optional<int> count(TrackerTime now) override;

  // Why the last poll that failed did; for the log.
  [[nodiscard]] std::string lastError();

 private:
  redisContext* takeConnection();
  void giveBack(redisContext* context);
  void failed(redisContext* context, const std::string& why);

  const std::string host_;
  const int port_;
  const std::chrono::milliseconds window_;
  const std::string key_;
  std::mutex mutex_;
  // Connections not in use; a poll takes one, so concurrent polls never share one.
  std::vector<redisContext*> idle_;
  std::chrono::steady_clock::time_point retryAt_{};
  std::string lastError_;
};

}  // namespace varnock::service
