// The requests and answers of one connection, apart from its socket: bytes come in, whole
// requests are parsed, routed and answered in turn (pipelined ones too), and the exchange says
// what the connection does next. The server runs one per connection; tests and the fuzzer run
// one on fixed bytes.
#pragma once

#include <cstddef>
#include <string>

#include "service/http_answer.h"
#include "service/http_limits.h"
#include "service/http_request.h"
#include "service/request_parser.h"
#include "service/status_counts.h"

namespace varnock::service {

// What the server serves.
class HttpRoutes {
 public:
  virtual ~HttpRoutes() = default;
  // Answers a whole request; answer comes cleared.
  virtual void answer(const HttpRequest& request, HttpAnswer& answer) = 0;
  // Told of every answer once it is made, refusals included: those come with a request that
  // names only its peer. bodyBytes is what was sent of the body.
  virtual void answered(const HttpRequest& request, int status, std::size_t bodyBytes) = 0;
};

class HttpExchange {
 public:
  HttpExchange(const HttpLimits& limits, HttpRoutes& routes, StatusCounts& counts,
               std::string peer);

  // Where the connection puts what it receives; serve takes what it holds.
  [[nodiscard]] std::string& inbox() { return inbox_; }

  enum class Next {
    kRead,    // send what was added (if anything), then wait for more
    kServe,   // send what was added, then serve again: more requests may be whole
    kClose,   // send what was added, then close
    kRefuse,  // send the refusal that was added, stop sending, drop what still comes, close
  };
  // Answers the whole requests in the inbox, appending to out, until out is large enough to
  // be sent first. peerEnded: nothing more will come (a request cut short is not answered).
  Next serve(std::string& out, bool peerEnded);

  // Whether part of a request has come and waits for the rest.
  [[nodiscard]] bool midRequest() const { return !inbox_.empty(); }
  // Requests answered so far.
  [[nodiscard]] int answered() const { return answered_; }

 private:
  const HttpLimits& limits_;
  HttpRoutes& routes_;
  StatusCounts& counts_;
  const std::string peer_;
  RequestParser parser_;
  std::string inbox_;
  HttpAnswer answer_;
  int answered_ = 0;
};

}  // namespace varnock::service
