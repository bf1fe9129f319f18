#include "service/online_tracker.h"

namespace varnock::service {

int OnlineTracker::poll(const std::string& client, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastSeen_[client] = now;
  for (auto it = lastSeen_.begin(); it != lastSeen_.end();) {
    if (now - it->second > window_) {
      it = lastSeen_.erase(it);
    } else {
      ++it;
    }
  }
  return static_cast<int>(lastSeen_.size());
}

std::string onlineCountPhrase(int count) {
  // This file is compiled with a UTF-8 execution character set (httplib's <chrono> needs it),
  // so the GBK phrase is written as bytes: "当前有" and "人在线".
  return "\xB5\xB1\xC7\xB0\xD3\xD0" + std::to_string(count) + "\xC8\xCB\xD4\xDA\xCF\xDF";
}

}  // namespace varnock::service
