#include "service/online_tracker.h"

#include <algorithm>
#include <limits>

namespace varnock::service {

namespace {
// About as many polls as leave the queue in a few polls' time.
constexpr std::size_t kFetchAhead = 16;
}  // namespace

std::optional<int> MemoryOnlineTracker::poll(const std::string& client, TrackerTime now) {
  const ClientKey key = clientKey(client);
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = std::max(latest_, static_cast<std::int64_t>(now.count()));
  // With many clients the table is far larger than the cache, and two lookups a poll would
  // each wait for memory: this poll's client, and the client of the poll that leaves the
  // queue. The second is fetched some polls ahead, while the first is being waited for.
  lastSeen_.prefetch(key);
  if (const Poll* leavingSoon = polls_.behindFront(kFetchAhead)) {
    lastSeen_.prefetch(leavingSoon->client);
  }
  lastSeen_.see(key, latest_);
  polls_.push(Poll{key, latest_});
  expire();
  return static_cast<int>(lastSeen_.size());
}

std::optional<int> MemoryOnlineTracker::count(TrackerTime now) {
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = std::max(latest_, static_cast<std::int64_t>(now.count()));
  expire();
  return static_cast<int>(lastSeen_.size());
}

void MemoryOnlineTracker::expire() {
  // A client counts while its last poll is at most the window old.
  if (latest_ <= std::numeric_limits<std::int64_t>::min() + window_) {
    return;
  }
  const std::int64_t oldest = latest_ - window_;
  while (!polls_.empty() && polls_.front().at < oldest) {
    const Poll gone = polls_.front();
    polls_.pop();
    // A client that polled since has a later time in the table and stays.
    lastSeen_.forgetIfLastSeenAt(gone.client, gone.at);
  }
}

std::string onlineCountPhrase(int count) {
  // This file is compiled with a UTF-8 execution character set (the C++20 <chrono> that Boost
  // pulls in needs it), so the GBK phrase is written as bytes: "当前有" and "人在线".
  return "\xB5\xB1\xC7\xB0\xD3\xD0" + std::to_string(count) + "\xC8\xCB\xD4\xDA\xCF\xDF";
}

}  // namespace varnock::service
