// Counts the clients that polled the online-count page recently.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varnock::service {

// A point in time on a tracker's clock, in milliseconds from that clock's start.
using TrackerTime = std::chrono::milliseconds;

class OnlineTracker {
 public:
  virtual ~OnlineTracker() = default;
  // Records a poll by client at now and returns how many clients polled within the window
  // ending at now, this one included. Nothing when the count cannot be had (a store that
  // cannot be reached).
  virtual std::optional<int> poll(const std::string& client, TrackerTime now) = 0;
};

// The clients of this process, in memory. Clients are kept in last-seen order and expired
// from the old end, so a poll costs the same whether ten or a million clients are online.
class MemoryOnlineTracker final : public OnlineTracker {
 public:
  explicit MemoryOnlineTracker(std::chrono::milliseconds window) : window_(window) {}

  // A clock that steps back is held at the latest time seen, so that the order holds.
  std::optional<int> poll(const std::string& client, TrackerTime now) override;

 private:
  struct Seen {
    std::string client;
    TrackerTime at;
  };
  std::chrono::milliseconds window_;
  std::mutex mutex_;
  std::list<Seen> bySeen_;  // oldest first
  // Keys view the client text held by the list node, whose place in memory never changes.
  std::unordered_map<std::string_view, std::list<Seen>::iterator> byClient_;
  TrackerTime latest_{TrackerTime::min()};
};

// The page text: "当前有" N "人在线" in GBK.
[[nodiscard]] std::string onlineCountPhrase(int count);

}  // namespace varnock::service
