// The program's web service: the home page, the online count, the supporters list and the
// music, read from a content folder that the owner edits by hand; and for its operators
// /healthz and /metrics.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/http_exchange.h"
#include "service/online_count.h"
#include "service/service_options.h"

namespace varnock::service {

class HttpServer;

class ContentService final : public HttpRoutes {
 public:
  // logLine receives one line per answer (with the access log on), and the online count's
  // changes of source.
  ContentService(ServiceOptions options, std::function<void(const std::string&)> logLine);
  ~ContentService() override;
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
  void answer(const HttpRequest& request, HttpAnswer& answer) override;
  void answered(const HttpRequest& request, int status, std::size_t bodyBytes) override;
  void answerOnlineCount(const HttpRequest& request, HttpAnswer& answer);
  void answerMetrics(HttpAnswer& answer);

  ServiceOptions options_;
  std::function<void(const std::string&)> logLine_;
  OnlineCount online_;
  // Last: it serves with everything above, and stops before any of it goes.
  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
};

}  // namespace varnock::service
