// The count the online-count page shows: this process's own tracker, or the shared one in
// Redis when the service is given one, falling back to its own while Redis cannot be reached.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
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

 private:
  std::function<void(const std::string&)> logLine_;
  MemoryOnlineTracker local_;
  std::unique_ptr<RedisOnlineTracker> shared_;
  std::string sharedName_;
  // Whether the last shared poll worked; each change is logged once.
  std::atomic<bool> sharedAnswering_{true};
};

}  // namespace varnock::service
