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
  // One log line per answer.
  bool accessLog = true;
  // Connections one client address may hold open at once (trusted proxies are not bound).
  int connectionsPerPeer = 32;
  // --help or --version: say so and stop.
  bool help = false;
  bool version = false;
};

// --port N, --content DIR, --listen ADDRESS, --threads N, --online-window SECONDS,
// --trusted-proxy ADDRESS (repeatable), --redis HOST:PORT, --access-log on|off,
// --peer-connections N, --help, --version.
// Nothing on a missing value, an unknown option or a value out of range; error says why.
[[nodiscard]] std::optional<ServiceOptions> parseServiceOptions(
    const std::vector<std::string>& args, std::string& error);

inline constexpr const char* kServiceUsage =
    "usage: varnock-service [--port N] [--content DIR] [--listen ADDRESS] [--threads N] "
    "[--online-window SECONDS] [--trusted-proxy ADDRESS]... [--redis HOST:PORT] "
    "[--access-log on|off] [--peer-connections N] [--help] [--version]";

// What --help prints after the usage line.
inline constexpr const char* kServiceHelp =
    "Serves the Varnock program's home page, online count, supporters list and music from a\n"
    "content folder, and /healthz and /metrics for its operators.\n"
    "\n"
    "  --port N                 port to listen on (default 18080; 0: one the system picks)\n"
    "  --listen ADDRESS         address to listen on (default 127.0.0.1)\n"
    "  --content DIR            the content folder: index.html, test/mx.txt, test/1.MP3\n"
    "                           (default content)\n"
    "  --threads N              worker threads, 1 to 256 (default 8)\n"
    "  --online-window SECONDS  how recent a poll counts a client as online (default 12)\n"
    "  --trusted-proxy ADDRESS  a proxy whose X-Forwarded-For and X-Real-IP name the client;\n"
    "                           repeatable\n"
    "  --redis HOST:PORT        share the online count through this Redis\n"
    "  --access-log on|off      one line per answer on standard output (default on)\n"
    "  --peer-connections N     connections one address may hold open, 1 to 100000\n"
    "                           (default 32; trusted proxies are not bound)\n"
    "  --help                   this text\n"
    "  --version                the version\n"
    "\n"
    "Logs on standard output, every line with its time. Tells systemd when it is ready\n"
    "(Type=notify). SIGTERM or SIGINT stops it.\n";

}  // namespace varnock::service
