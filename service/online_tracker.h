// Counts the clients that polled the online-count page recently.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "service/block_queue.h"
#include "service/client_key.h"
#include "service/last_seen_table.h"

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
  // How many clients polled within the window ending at now, recording nothing.
  virtual std::optional<int> count(TrackerTime now) = 0;
};

// The clients of this process, in memory: each client's last poll time in a flat table, and
// every poll of the window in a queue in time order. Polls leave the queue from its old end as
// they fall out of the window, and take their client out of the table when it has not polled
// since. Each poll enters and leaves the queue once, so a poll costs the same whether ten or a
// million clients are online, and nothing is allocated per client or per poll.
class MemoryOnlineTracker final : public OnlineTracker {
 public:
  explicit MemoryOnlineTracker(std::chrono::milliseconds window) : window_(window.count()) {}

  // A clock that steps back is held at the latest time seen, so that the queue stays in order.
  std::optional<int> poll(const std::string& client, TrackerTime now) override;
  std::optional<int> count(TrackerTime now) override;

 private:
  struct Poll {
    ClientKey client;
    std::int64_t at = 0;
  };

  // Takes the polls older than the window ending at latest_ out of the queue and the table.
  // Under the mutex.
  void expire();

  const std::int64_t window_;
  std::mutex mutex_;
  LastSeenTable lastSeen_;
  BlockQueue<Poll> polls_;
  // Later than LastSeenTable::kMoved, which with kFree marks slots that hold no time.
  std::int64_t latest_ = LastSeenTable::kMoved + 1;
};

// The page text: "当前有" N "人在线" in GBK.
[[nodiscard]] std::string onlineCountPhrase(int count);

}  // namespace varnock::service
