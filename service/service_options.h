// Command line of the service.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnock::service {

struct ServiceOptions {
  int port = 18080;
  std::string contentFolder = "content";
  std::string listenAddress = "127.0.0.1";
  int threads = 8;
  // A client counts as online while its last poll of the online-count page is this recent
  // (the program polls every 3 seconds).
  int onlineWindowSeconds = 12;
  // Peers whose X-Forwarded-For and X-Real-IP name the client (canonical addresses).
  std::vector<std::string> trustedProxies;
  // The Redis server that holds the online count shared by several instances; none: this
  // process counts alone.
  std::string redisHost;
  int redisPort = 0;
};

// --port N, --content DIR, --listen ADDRESS, --threads N, --online-window SECONDS,
// --trusted-proxy ADDRESS (repeatable), --redis HOST:PORT.
// Nothing on a missing value, an unknown option or a value out of range; error says why.
[[nodiscard]] std::optional<ServiceOptions> parseServiceOptions(
    const std::vector<std::string>& args, std::string& error);

inline constexpr const char* kServiceUsage =
    "usage: varnock-service [--port N] [--content DIR] [--listen ADDRESS] [--threads N] "
    "[--online-window SECONDS] [--trusted-proxy ADDRESS]... [--redis HOST:PORT]";

}  // namespace varnock::service
