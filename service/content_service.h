// The program's web service: the home page, the online count, the supporters list and the
// music, read from a content folder that the owner edits by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/online_count.h"
#include "service/service_options.h"

namespace varnock::service {

class HttpServer;

class ContentService {
 public:
  // logLine receives one line per answered request, and the online count's changes of source.
  ContentService(ServiceOptions options, std::function<void(const std::string&)> logLine);
  ~ContentService();
  ContentService(const ContentService&) = delete;
  ContentService& operator=(const ContentService&) = delete;

  // Binds the listening socket; with port 0 the system picks one. False when it cannot.
  [[nodiscard]] bool bind();
  [[nodiscard]] int port() const { return port_; }
  // Serves until stop(); false when it could not serve at all.
  bool run();
  // May be called from any thread, before or during run().
  void stop();

  // Answers the requests in bytes as if they had come on one connection from peer; returns
  // what was written back. No socket: for tests and the fuzzer.
  std::string answerBytes(const std::string& bytes, const std::string& peer);

 private:
  void addRoutes();
  // One line of the request log.
  void logRequest(const std::string& peer, const std::string& method, const std::string& path,
                  int status, std::size_t bodySize);

  ServiceOptions options_;
  std::function<void(const std::string&)> logLine_;
  std::unique_ptr<HttpServer> server_;
  OnlineCount online_;
  int port_ = 0;
};

}  // namespace varnock::service
