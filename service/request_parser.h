// Reads one HTTP/1.x request at a time from the bytes of a connection with Boost.Beast's strict
// parser, adding the checks Beast leaves to its user. A request is refused, and its connection
// ends, for:
//   400  anything that is not a request line and header lines ending in CR LF (binary junk, a
//        TLS hello, HTTP/0.9, bare LF or CR line ends); whitespace before a colon; a control
//        byte (NUL, a bare CR) in a name or value; a folded header line; a missing Host in
//        HTTP/1.1, a second Host, or a Host that is no host; a bad Content-Length
//   411  a body in another framing than Content-Length (Transfer-Encoding)
//   413  a body larger than the bound
//   414  a request line longer than the bound
//   431  a head larger than the bound
//   505  a well-formed version other than HTTP/1.0 and HTTP/1.1
// Junk is refused as soon as its first bytes show it, not when a timeout ends the wait.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "service/http_limits.h"
#include "service/http_request.h"

namespace varnock::service {

enum class ParseState { kIncomplete, kComplete, kRefused };

class RequestParser {
 public:
  // peer names the connection's peer in every request; it outlives the parser.
  RequestParser(const HttpLimits& limits, std::string_view peer);
  ~RequestParser();
  RequestParser(const RequestParser&) = delete;
  RequestParser& operator=(const RequestParser&) = delete;

  // Reads the request at the start of bytes. Called again with the same bytes and more once
  // more have come (they may have moved in memory); what was read before is not read again.
  ParseState parse(std::string_view bytes);
  // Once complete: the request, its views into the bytes last given, and its length in them.
  [[nodiscard]] const HttpRequest& request() const;
  [[nodiscard]] std::size_t length() const;
  // Once refused: the status to answer with.
  [[nodiscard]] int refusal() const;
  // Makes ready for the next request, which starts where this one ended.
  void next();

 private:
  struct Beast;
  std::unique_ptr<Beast> beast_;
};

}  // namespace varnock::service
