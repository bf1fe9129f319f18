// Plain TCP clients of the tests and tools that talk to servers on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace varnock::testing {

// A connection to 127.0.0.1:port, from sourceAddress when one is given (any 127.x.y.z: all of
// them are this machine); -1 when it cannot be made.
inline int connectTo(int port, const std::string& sourceAddress = "") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in source{};
  source.sin_family = AF_INET;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(port));
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = sourceAddress.empty() ||
                     (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) == 1 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
  if (!bound || ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when something accepts connections on 127.0.0.1:port.
inline bool portAnswers(int port) {
  const int fd = connectTo(port);
  if (fd >= 0) {
    ::close(fd);
  }
  return fd >= 0;
}

// Everything the server sends until it closes the connection, or what came by the deadline.
struct Received {
  std::string bytes;
  bool closed = false;
};
inline Received receiveUntilClosed(int fd, std::chrono::milliseconds deadline) {
  Received received;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd one{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&one, 1, static_cast<int>(left.count())) <= 0) {
      return received;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      received.closed = true;
      return received;
    }
    received.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace varnock::testing
