// Where one HTTP request ends in the bytes of a connection: its head up to the empty line, then
// a body of Content-Length bytes. A request is taken up only once it is whole, and within
// bounds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "service/http_server.h"

namespace varnock::service {

// Everything but kIncomplete and kComplete is a refusal that ends the connection.
enum class Framing {
  kIncomplete,
  kComplete,
  kBadRequest,
  kLengthRequired,
  kBodyTooLarge,
  kLineTooLong,
  kHeadTooLarge
};

// What is known of the request at the start of the bytes; empty for each new request.
struct RequestFrame {
  std::size_t scannedTo = 0;   // where the search for the head's end goes on
  std::size_t headLength = 0;  // with its empty line; 0 until the head is whole
  std::size_t bodyLength = 0;
};

// Judges the request at the start of bytes, which may have grown since the last call with the
// same frame. A body of another kind than Content-Length (Transfer-Encoding) is refused, so that
// every request can be received whole before it is answered.
[[nodiscard]] Framing frameRequest(const std::string& bytes, RequestFrame& frame,
                                   const HttpLimits& limits);

// The connection ends once this request (its whole head) is answered: the client asked for that
// ("Connection: close"), or it speaks HTTP/1.0 without asking to keep the connection. The rule
// is httplib's own, so that the answer can say "Connection: close" whenever httplib will close.
[[nodiscard]] bool endsConnection(std::string_view head);

// The status line's code and reason for a refusal.
[[nodiscard]] const char* refusalStatus(Framing refusal);

}  // namespace varnock::service
