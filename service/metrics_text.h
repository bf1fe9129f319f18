// The service's figures in the Prometheus text format (version 0.0.4), for GET /metrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnock::service {

struct ServiceFigures {
  // Answers given since the start, by status, the statuses in order.
  std::vector<std::pair<int, std::uint64_t>> answersByStatus;
  int online = 0;
  // Whether Redis answered when last asked; nothing when the service counts without it.
  std::optional<bool> redisAnswering;
  std::size_t openConnections = 0;
};

inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

[[nodiscard]] std::string metricsText(const ServiceFigures& figures);

}  // namespace varnock::service
