/*
 * Both poll and current ask the local tracker first, then the shared one if there is one, and
 * return the shared count unless it came back empty. Each shared result also passes through
 * noteShared, which keeps the state that sharedAnswering reports and logs its changes.
 */
#include "service/online_count.h"

#include <chrono>

namespace varnock::service {

namespace {

// Each clock counts from its own start, so times of the two clocks must not reach the same
// tracker.
template <typename Clock>
TrackerTime millisecondsOf() {
  return std::chrono::duration_cast<TrackerTime>(Clock::now().time_since_epoch());
}

}  // namespace

OnlineCount::OnlineCount(const ServiceOptions& options,
                         std::function<void(const std::string&)> logLine)
    : logLine_(std::move(logLine)), local_(std::chrono::seconds(options.onlineWindowSeconds)) {
  // Without a Redis host shared_ stays null, which the other methods take as counting locally.
  if (!options.redisHost.empty()) {
    shared_ = std::make_unique<RedisOnlineTracker>(
        options.redisHost, options.redisPort, std::chrono::seconds(options.onlineWindowSeconds));
    sharedName_ = options.redisHost + ":" + std::to_string(options.redisPort);
  }
}

int OnlineCount::poll(const std::string& client) {
  // The local tracker always counts, so that it is current the moment Redis goes away. It
  // runs on the steady clock; the shared one on the wall clock, which every instance shares.
  const int local = *local_.poll(client, millisecondsOf<std::chrono::steady_clock>());
  if (!shared_) {
    return local;
  }
  const std::optional<int> shared =
      shared_->poll(client, millisecondsOf<std::chrono::system_clock>());
  noteShared(shared.has_value());
  return shared.value_or(local);
}

int OnlineCount::current() {
  const int local = *local_.count(millisecondsOf<std::chrono::steady_clock>());
  if (!shared_) {
    return local;
  }
  const std::optional<int> shared = shared_->count(millisecondsOf<std::chrono::system_clock>());
  noteShared(shared.has_value());
  return shared.value_or(local);
}

std::optional<bool> OnlineCount::sharedAnswering() const {
  if (!shared_) {
    return std::nullopt;
  }
  return sharedAnswering_.load();
}

void OnlineCount::noteShared(bool answered) {
  // exchange stores the new state and returns the old in one step, so when several threads meet
  // the same change, one of them logs it. The state starts as true: results true, false, false,
  // true log two lines, at the first false and the last true.
  if (sharedAnswering_.exchange(answered) == answered) {
    return;
  }
  if (answered) {
    logLine_("online count: Redis at " + sharedName_ + " answers again; counting with it");
  } else {
    logLine_("online count: Redis at " + sharedName_ + " cannot be reached (" +
             shared_->lastError() + "); counting this instance's clients only");
  }
}

}  // namespace varnock::service
