#include "service/online_tracker.h"

#include <algorithm>

namespace varnock::service {

std::optional<int> MemoryOnlineTracker::poll(const std::string& client, TrackerTime now) {
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = std::max(latest_, now);
  now = latest_;
  if (auto found = byClient_.find(client); found != byClient_.end()) {
    found->second->at = now;
    bySeen_.splice(bySeen_.end(), bySeen_, found->second);
  } else {
    bySeen_.push_back(Seen{client, now});
    auto last = std::prev(bySeen_.end());
    byClient_.emplace(std::string_view(last->client), last);
  }
  // Each client is removed at most once per time it was added: constant cost per poll,
  // counted over the polls.
  while (now - bySeen_.front().at > window_) {
    byClient_.erase(std::string_view(bySeen_.front().client));
    bySeen_.pop_front();
  }
  return static_cast<int>(bySeen_.size());
}

std::string onlineCountPhrase(int count) {
  // This file is compiled with a UTF-8 execution character set (httplib's <chrono> needs it),
  // so the GBK phrase is written as bytes: "当前有" and "人在线".
  return "\xB5\xB1\xC7\xB0\xD3\xD0" + std::to_string(count) + "\xC8\xCB\xD4\xDA\xCF\xDF";
}

}  // namespace varnock::service
