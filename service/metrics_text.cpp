/*
 * Builds the whole answer in one string, family by family: the HELP and TYPE lines first, then the
 * samples.
 */
#include "service/metrics_text.h"

namespace varnock::service {

namespace {

// help goes in as it stands, without escaping, so it must hold no line break or backslash.
void family(std::string& out, const char* name, const char* type, const char* help) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

}  // namespace

std::string metricsText(const ServiceFigures& figures) {
  std::string out;
  family(out, "varnock_requests_total", "counter",
         "Answers given since the service started, by HTTP status.");
  // Status 200 with count 5 gives varnock_requests_total{code="200"} 5; before the first answer
  // the family has its two heading lines alone.
  for (const auto& [status, count] : figures.answersByStatus) {
    out.append("varnock_requests_total{code=\"")
        .append(std::to_string(status))
        .append("\"} ")
        .append(std::to_string(count))
        .append("\n");
  }
  family(out, "varnock_online_clients", "gauge",
         "Clients that polled the online count within the window.");
  out.append("varnock_online_clients ").append(std::to_string(figures.online)).append("\n");
  // Tests whether there is a value, not what it is: false still writes a 0, and the family is left
  // out when the service counts without Redis.
  if (figures.redisAnswering) {
    family(out, "varnock_redis_up", "gauge",
           "1 while the Redis that shares the online count answers, else 0.");
    out.append("varnock_redis_up ").append(*figures.redisAnswering ? "1" : "0").append("\n");
  }
  family(out, "varnock_open_connections", "gauge", "Client connections open now.");
  out.append("varnock_open_connections ")
      .append(std::to_string(figures.openConnections))
      .append("\n");
  return out;
}

}  // namespace varnock::service
