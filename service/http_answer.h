// An answer as a route makes it, and its bytes on the wire.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock::service {

struct HttpAnswer {
  int status = 200;
  std::string contentType = "text/plain";
  // Further header lines, each ending with CR LF.
  std::string headers;
  std::string body;

  void clear() {
    status = 200;
    contentType = "text/plain";
    headers.clear();
    body.clear();
  }
};

// Appends the answer's status line, header lines (Date, the answer's own, Content-Type,
// Content-Length and what the connection does next) and, unless headOnly, its body. A kept
// HTTP/1.0 connection is said to be kept; a closing one of either version is said to close.
void appendAnswer(std::string& out, const HttpAnswer& answer, bool headOnly, bool closes,
                  int version);

// A refusal: the status, no body, and the connection closes.
void appendRefusal(std::string& out, int status);

[[nodiscard]] std::string_view reasonPhrase(int status);

}  // namespace varnock::service
