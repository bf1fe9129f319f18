/*
 * Turns a request into an answer by looking its path up in a fixed table and filling the answer
 * according to the kind of route found. The HTTP server is handed this object and calls back into
 * it: answer() fills the answer, and answered() logs it. The online count is shared by two routes,
 * one that polls it on behalf of a client and one that only reads it. bind() has to succeed before
 * run(), since it provides the socket to serve on.
 */
#include "service/content_service.h"

#include <array>
#include <string_view>

#include "service/client_address.h"
#include "service/file_answer.h"
#include "service/http_server.h"
#include "service/metrics_text.h"

namespace varnock::service {

namespace {

// answer() has a case for each kind; a new one without a case would leave the answer as it was
// handed in.
enum class Serves { kFile, kOnlineCount, kHealth, kMetrics };

// The URLs map to fixed files and pages; nothing of the request path reaches the file system.
struct Route {
  // Compared byte for byte, so "/test/1.mp3" does not find "/test/1.MP3".
  std::string_view path;
  Serves serves;
  std::string_view contentType;
  // Relative to the content folder; set for kFile routes only.
  std::string_view file = {};
};

constexpr std::array kRoutes = {
    // The online count is asked for most by far: first.
    Route{"/test/online.asp", Serves::kOnlineCount, "text/html; charset=gbk"},
    Route{"/", Serves::kFile, "text/html", "index.html"},
    Route{"/test/mx.txt", Serves::kFile, "text/plain; charset=gbk", "test/mx.txt"},
    Route{"/test/1.MP3", Serves::kFile, "audio/mpeg", "test/1.MP3"},
    Route{"/healthz", Serves::kHealth, "text/plain"},
    Route{"/metrics", Serves::kMetrics, kMetricsContentType},
};

// Plain comparisons, so the result does not depend on the locale as isalnum's would.
bool unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The path with %XX of unreserved characters decoded, which mean the same as the characters
// themselves; every other escape, "%2F" among them, stays as it is.
std::string normalizedPath(std::string_view path) {
  std::string normal;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path; a cut-off escape such as "%4" at the end is copied as
    // it stands.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hexValue(path[i + 1]);
      const int low = hexValue(path[i + 2]);
      const char decoded = static_cast<char>(high * 16 + low);
      // A digit of -1 makes decoded meaningless, hence the test of both. "%6D" gives 6 * 16 + 13 =
      // 109, 'm', so "/test/%6Dx.txt" finds "/test/mx.txt".
      if (high >= 0 && low >= 0 && unreserved(decoded)) {
        normal += decoded;
        // With the loop's own step this passes the whole escape. Output is never decoded again:
        // "%2541" stays as it is and does not become "A".
        i += 2;
        continue;
      }
    }
    normal += path[i];
  }
  return normal;
}

const Route* routeOf(std::string_view path) {
  // Declared outside the if because path may become a view of it and is read until the loop ends.
  std::string normal;
  if (path.find('%') != std::string_view::npos) {
    normal = normalizedPath(path);
    path = normal;
  }
  for (const Route& route : kRoutes) {
    if (route.path == path) {
      return &route;
    }
  }
  return nullptr;
}

// A request path is outside input: control bytes are shown as '?' so that every request stays
// one log line.
void appendPrintable(std::string& line, std::string_view text) {
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // replaced too.
    line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
}

HttpLimits limitsFor(const ServiceOptions& options) {
  HttpLimits limits;
  limits.workers = options.threads;
  limits.maxConnectionsPerPeer = static_cast<std::size_t>(options.connectionsPerPeer);
  // Many clients share a proxy's address, so the bound per peer must not apply to it.
  limits.unlimitedPeers = options.trustedProxies;
  return limits;
}

}  // namespace

// Members are initialized in the order they are declared, whatever the order here. options is
// moved from first, so the later ones must read options_; the server comes after the members that
// its calls back into this object use.
ContentService::ContentService(ServiceOptions options,
                               std::function<void(const std::string&)> logLine)
    : options_(std::move(options)),
      logLine_(std::move(logLine)),
      online_(options_, logLine_),
      server_(std::make_unique<HttpServer>(limitsFor(options_), *this)) {}

// Defined here because deleting the server needs the complete HttpServer type, which the header
// only declares.
ContentService::~ContentService() = default;

void ContentService::answer(const HttpRequest& request, HttpAnswer& answer) {
  const Route* route = routeOf(request.path());
  // Checked before the method, so a POST to an unknown path gets 404, not 405.
  if (route == nullptr) {
    answer.status = 404;
    answer.body = "not found";
    return;
  }
  // HEAD is filled in just as GET is, body included, so that its Content-Length is right;
  // appendAnswer() leaves the body out.
  if (request.method != "GET" && request.method != "HEAD") {
    answer.status = 405;
    answer.headers = "Allow: GET, HEAD\r\n";
    answer.body = "method not allowed";
    return;
  }
  switch (route->serves) {
    case Serves::kFile:
      answerFile(options_.contentFolder + "/" + std::string(route->file), route->contentType,
                 request, answer);
      return;
    case Serves::kOnlineCount:
      answer.contentType = route->contentType;
      answerOnlineCount(request, answer);
      return;
    case Serves::kHealth:
      // Says the service answers; counts no client.
      answer.headers = "Cache-Control: no-cache\r\n";
      answer.body = "ok\n";
      return;
    case Serves::kMetrics:
      answer.contentType = route->contentType;
      answerMetrics(answer);
      return;
  }
}

void ContentService::answerOnlineCount(const HttpRequest& request, HttpAnswer& answer) {
  std::vector<std::string> forwardedFor;
  const std::size_t lines = request.headerCount("X-Forwarded-For");
  // The order of the lines must be kept, since clientAddress() reads them from the last one back.
  for (std::size_t i = 0; i < lines; ++i) {
    forwardedFor.emplace_back(request.header("X-Forwarded-For", i));
  }
  const std::string client =
      clientAddress(std::string(request.peer), forwardedFor,
                    std::string(request.header("X-Real-IP")), options_.trustedProxies);
  answer.headers = "Cache-Control: no-cache\r\n";
  answer.body = onlineCountPhrase(online_.poll(client));
}

void ContentService::answerMetrics(HttpAnswer& answer) {
  answer.headers = "Cache-Control: no-cache\r\n";
  answer.body = metricsText(ServiceFigures{
      .answersByStatus = server_->answersByStatus(),
      .online = online_.current(),
      .redisAnswering = online_.sharedAnswering(),
      .openConnections = server_->openConnections(),
  });
}

void ContentService::answered(const HttpRequest& request, int status, std::size_t bodyBytes) {
  if (!options_.accessLog) {
    return;
  }
  std::string line;
  line.reserve(64 + request.target.size());
  line.append(request.peer).append(" ");
  // A refused request has neither method nor path.
  line.append(request.method.empty() ? "-" : request.method).append(" ");
  if (request.target.empty()) {
    line.append("-");
  } else {
    appendPrintable(line, request.path());
  }
  line.append(" ").append(std::to_string(status)).append(" ").append(std::to_string(bodyBytes));
  logLine_(line);
}

bool ContentService::bind() {
  // With port 0 in the options, port_ becomes the one the system picked; a result of 0 or less
  // means failure.
  port_ = server_->bind(options_.listenAddress, options_.port);
  return port_ > 0;
}

bool ContentService::run() { return server_->serve(); }

void ContentService::stop() { server_->halt(); }

std::string ContentService::answerBytes(const std::string& bytes, const std::string& peer) {
  return server_->answerBytes(bytes, peer);
}

}  // namespace varnock::service
