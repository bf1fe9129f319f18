// The count the online-count page shows: this process's own tracker, or the shared one in
// Redis when the service is given one, falling back to its own while Redis cannot be reached.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/online_tracker.h"
#include "service/redis_online_tracker.h"
#include "service/service_options.h"

namespace varnock::service {

class OnlineCount {
 public:
  OnlineCount(const ServiceOptions& options, std::function<void(const std::string&)> logLine);

  // Records a poll by client now and returns the number online.
  int poll(const std::string& client);
  // The number online now, recording nothing.
  int current();
  // Whether the shared count in Redis answered last time it was asked; nothing without Redis.
  [[nodiscard]] std::optional<bool> sharedAnswering() const;

 private:
  std::function<void(const std::string&)> logLine_;
  MemoryOnlineTracker local_;
  std::unique_ptr<RedisOnlineTracker> shared_;
  std::string sharedName_;
  // Notes what the shared count's answer says of Redis; each change is logged once.
  void noteShared(bool answered);

  // Whether the last shared poll worked.
  std::atomic<bool> sharedAnswering_{true};
};

}  // namespace varnock::service
