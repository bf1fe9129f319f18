// Counts the clients that polled the online-count page recently.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace varnock::service {

class OnlineTracker {
 public:
  using Clock = std::chrono::steady_clock;

  explicit OnlineTracker(std::chrono::seconds window) : window_(window) {}

  // Records a poll by client at now and returns how many clients polled within the window
  // ending at now, this one included.
  int poll(const std::string& client, Clock::time_point now);

 private:
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> lastSeen_;
};

// The page text: "当前有" N "人在线" in GBK.
[[nodiscard]] std::string onlineCountPhrase(int count);

}  // namespace varnock::service
