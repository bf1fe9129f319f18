/*
 * Turns the command line into a ServiceOptions, starting from the defaults and overwriting what
 * the arguments name. The loop takes an option, then its value if it needs one, and checks the
 * value with the helpers above it. The first error ends the parse with a message and no options. A
 * repeated option replaces its earlier value, except --trusted-proxy, which adds to a list.
 */
#include "service/service_options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "service/client_address.h"

namespace varnock::service {

namespace {

// A whole decimal number within [low, high].
bool parseNumber(const std::string& text, int low, int high, int& value) {
  // The bound of nine characters keeps atoi within int. Signs and blanks are refused, leading
  // zeros are not: "0080" is 80. value is left alone on failure.
  if (text.empty() || text.size() > 9) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  const int parsed = std::atoi(text.c_str());
  if (parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

// HOST:PORT; the host is a name or an address, an IPv6 address written in brackets.
bool parseHostAndPort(const std::string& text, std::string& host, int& port) {
  // The last colon splits, since an IPv6 address has colons of its own: "[::1]:6379" gives host
  // ::1 and port 6379.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || !parseNumber(text.substr(colon + 1), 1, 65535, port)) {
    return false;
  }
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // Brackets still here were unpaired or empty, as in "[::1" or "[]".
  return !host.empty() && host.find_first_of("[]/ ") == std::string::npos;
}

}  // namespace

std::optional<ServiceOptions> parseServiceOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  ServiceOptions options;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& option = args[i++];
    // Parsing goes on after these two, so a wrong argument later still fails the whole command
    // line.
    if (option == "--help" || option == "--version") {
      (option == "--help" ? options.help : options.version) = true;
      continue;
    }
    constexpr std::string_view kTakingValues[] = {
        "--port",          "--content", "--listen",     "--threads",         "--online-window",
        "--trusted-proxy", "--redis",   "--access-log", "--peer-connections"};
    // An option added to the chain below must be listed here too, or it is refused as unknown.
    if (std::find(std::begin(kTakingValues), std::end(kTakingValues), option) ==
        std::end(kTakingValues)) {
      error = "unknown option " + option;
      return std::nullopt;
    }
    if (i >= args.size()) {
      error = option + " needs a value";
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like: "--content --help" names a folder
    // "--help".
    const std::string& value = args[i++];
    bool valid = true;
    if (option == "--port") {
      valid = parseNumber(value, 0, 65535, options.port);
    } else if (option == "--content") {
      valid = !value.empty();
      options.contentFolder = value;
    } else if (option == "--listen") {
      valid = !value.empty();
      options.listenAddress = value;
    } else if (option == "--threads") {
      valid = parseNumber(value, 1, 256, options.threads);
    } else if (option == "--online-window") {
      valid = parseNumber(value, 1, 3600, options.onlineWindowSeconds);
    } else if (option == "--trusted-proxy") {
      // An empty result marks a bad address. It is still appended, but the failure below discards
      // options as a whole.
      const std::string address = canonicalAddress(value);
      valid = !address.empty();
      options.trustedProxies.push_back(address);
    } else if (option == "--redis") {
      valid = parseHostAndPort(value, options.redisHost, options.redisPort);
    } else if (option == "--access-log") {
      valid = value == "on" || value == "off";
      options.accessLog = value == "on";
    } else if (option == "--peer-connections") {
      valid = parseNumber(value, 1, 100000, options.connectionsPerPeer);
    }
    if (!valid) {
      error = "bad value for " + option + ": " + value;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace varnock::service
