// One request on a fresh connection to 127.0.0.1, read to the connection's end: the tests'
// plain HTTP client.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/service/socket_support.h"

namespace varnock::testing {

struct HttpReply {
  int status = 0;  // 0: no answer came
  std::string head;
  std::string body;
};

// Splits an answer into its status, head and body (the rest of the bytes).
inline HttpReply parseReply(const std::string& bytes) {
  HttpReply reply;
  const std::size_t end = bytes.find("\r\n\r\n");
  if (bytes.rfind("HTTP/1.", 0) != 0 || end == std::string::npos || bytes.size() < 12) {
    return reply;
  }
  reply.status = std::atoi(bytes.substr(9, 3).c_str());
  reply.head = bytes.substr(0, end + 2);
  reply.body = bytes.substr(end + 4);
  return reply;
}

// method path HTTP/1.1 with Host and "Connection: close", and headers (lines ending in CR LF).
inline HttpReply httpRequest(int port, const std::string& method, const std::string& path,
                             const std::string& headers = "",
                             const std::string& sourceAddress = "") {
  const int fd = connectTo(port, sourceAddress);
  if (fd < 0) {
    return {};
  }
  const std::string request = method + " " + path + " HTTP/1.1\r\nHost: varnock\r\n" + headers +
                              "Connection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const Received received = receiveUntilClosed(fd, std::chrono::seconds(5));
  ::close(fd);
  return parseReply(received.bytes);
}

inline HttpReply httpGet(int port, const std::string& path, const std::string& headers = "",
                         const std::string& sourceAddress = "") {
  return httpRequest(port, "GET", path, headers, sourceAddress);
}

}  // namespace varnock::testing
