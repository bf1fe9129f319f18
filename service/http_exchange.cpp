#include "service/http_exchange.h"

namespace varnock::service {

namespace {
// Answers gathered before they are sent: pipelined requests of a large file wait their turn
// instead of piling up in memory.
constexpr std::size_t kGatherBytes = 64 * 1024;
}  // namespace

HttpExchange::HttpExchange(const HttpLimits& limits, HttpRoutes& routes, StatusCounts& counts,
                           std::string peer)
    : limits_(limits),
      routes_(routes),
      counts_(counts),
      peer_(std::move(peer)),
      parser_(limits, peer_) {}

HttpExchange::Next HttpExchange::serve(std::string& out, bool peerEnded) {
  for (;;) {
    if (inbox_.empty()) {
      return peerEnded ? Next::kClose : Next::kRead;
    }
    switch (parser_.parse(inbox_)) {
      case ParseState::kIncomplete:
        return peerEnded ? Next::kClose : Next::kRead;
      case ParseState::kRefused: {
        const int status = parser_.refusal();
        appendRefusal(out, status);
        counts_.add(status);
        routes_.answered(HttpRequest{.peer = peer_}, status, 0);
        return Next::kRefuse;
      }
      case ParseState::kComplete:
        break;
    }
    const HttpRequest& request = parser_.request();
    ++answered_;
    // A client that stopped sending still gets the answers to what it sent, and the
    // connection ends after the last of them.
    const bool closes = !request.keepAlive || answered_ >= limits_.maxRequestsPerConnection ||
                        (peerEnded && inbox_.size() == parser_.length());
    answer_.clear();
    routes_.answer(request, answer_);
    const bool headOnly = request.method == "HEAD";
    appendAnswer(out, answer_, headOnly, closes, request.version);
    counts_.add(answer_.status);
    routes_.answered(request, answer_.status, headOnly ? 0 : answer_.body.size());
    inbox_.erase(0, parser_.length());
    parser_.next();
    if (closes) {
      return Next::kClose;
    }
    if (out.size() >= kGatherBytes) {
      return Next::kServe;
    }
  }
}

}  // namespace varnock::service
