#include "service/content_service.h"

#include <httplib.h>

#include "service/client_address.h"
#include "service/http_server.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace varnock::service {

namespace {

// Files are read on every request, so that the owner's edits show at once. The four URLs map
// to four fixed files; nothing of the request path reaches the file system.
bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  bytes = content.str();
  return true;
}

// The local time to the second. Made once a second per thread: localtime_r takes a lock of
// the C library's, which every worker would otherwise meet on every request.
const char* logTime() {
  thread_local std::time_t madeFor = -1;
  thread_local char text[32] = "";
  const std::time_t now = std::time(nullptr);
  if (now != madeFor) {
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    madeFor = now;
  }
  return text;
}

// A request path is decoded outside input: control bytes are shown as '?' so that every
// request stays one log line.
std::string printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return text;
}

}  // namespace

ContentService::ContentService(ServiceOptions options,
                               std::function<void(const std::string&)> logLine)
    : options_(std::move(options)),
      logLine_(std::move(logLine)),
      server_(std::make_unique<HttpServer>(HttpLimits{.workers = options_.threads})),
      online_(options_, logLine_) {
  server_->set_payload_max_length(64 * 1024);
  // Address reuse only: httplib's default also sets SO_REUSEPORT, which would let a second
  // service share a port that is already taken instead of failing to start.
  server_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    logRequest(request.remote_addr, request.method, request.path, response.status,
               response.body.size());
  });
  addRoutes();
}

ContentService::~ContentService() = default;

void ContentService::logRequest(const std::string& peer, const std::string& method,
                                const std::string& path, int status, std::size_t bodySize) {
  std::string line;
  line.reserve(64 + path.size());
  line.append(logTime()).append(" ").append(peer).append(" ").append(method).append(" ");
  line.append(printable(path)).append(" ").append(std::to_string(status)).append(" ");
  line.append(std::to_string(bodySize));
  logLine_(line);
}

void ContentService::addRoutes() {
  auto serveFile = [this](const std::string& relativePath, const std::string& contentType) {
    return [this, relativePath, contentType](const httplib::Request&, httplib::Response& response) {
      std::string bytes;
      if (!readWhole(options_.contentFolder + "/" + relativePath, bytes)) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
      }
      response.set_content(bytes, contentType.c_str());
    };
  };
  // The online count is asked for most by far: answered straight from its request's bytes
  // when it can be, and tried first of the routes when it cannot.
  server_->setQuickPage(QuickPage{
      .path = "/test/online.asp",
      .contentType = "text/html; charset=gbk",
      .headers = {{"Cache-Control", "no-cache"}},
      .body =
          [this](const QuickRequest& request) {
            std::vector<std::string> forwardedFor;
            const std::size_t lines = request.headerCount("X-Forwarded-For");
            for (std::size_t i = 0; i < lines; ++i) {
              forwardedFor.push_back(request.header("X-Forwarded-For", i));
            }
            return onlineCountPhrase(online_.poll(clientAddress(request.peer(), forwardedFor,
                                                                request.header("X-Real-IP", 0),
                                                                options_.trustedProxies)));
          },
      .answered =
          [this](const QuickRequest& request, std::size_t bodySize) {
            logRequest(request.peer(), "GET", "/test/online.asp", 200, bodySize);
          },
  });
  server_->Get("/", serveFile("index.html", "text/html"));
  // Patterns: the dots are escaped, so that each matches its one path.
  server_->Get("/test/mx\\.txt", serveFile("test/mx.txt", "text/plain; charset=gbk"));
  server_->Get("/test/1\\.MP3", serveFile("test/1.MP3", "audio/mpeg"));
  server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      response.set_content("not found", "text/plain");
    }
  });
}

bool ContentService::bind() {
  if (options_.port == 0) {
    port_ = server_->bindAnyPort(options_.listenAddress);
    return port_ > 0;
  }
  if (!server_->bindPort(options_.listenAddress, options_.port)) {
    return false;
  }
  port_ = options_.port;
  return true;
}

bool ContentService::run() { return server_->serve(); }

void ContentService::stop() { server_->halt(); }

std::string ContentService::answerBytes(const std::string& bytes, const std::string& peer) {
  return server_->answerBytes(bytes, peer);
}

}  // namespace varnock::service
