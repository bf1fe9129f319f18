// varnock-slow-clients: holds COUNT connections to 127.0.0.1:PORT for SECONDS, each sending one
// byte of a request head a second, and opens a new one whenever the server closes one.
//   varnock-slow-clients PORT COUNT SECONDS
// Prints "holding COUNT" once the first COUNT are open, and at the end how many connections it
// opened in all. For the load script.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/socket_support.h"

using varnock::testing::connectTo;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: varnock-slow-clients PORT COUNT SECONDS\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int count = std::atoi(argv[2]);
  const int seconds = std::atoi(argv[3]);
  if (port < 1 || port > 65535 || count < 1 || count > 10000 || seconds < 1 || seconds > 3600) {
    std::fprintf(stderr,
                 "varnock-slow-clients: PORT, COUNT (1-10000) or SECONDS (1-3600) out of range\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string head =
      "GET / HTTP/1.1\r\nHost: varnock\r\nX-Slow: " + std::string(200, 's') + "\r\n\r\n";
  struct Slow {
    int fd;
    std::size_t sent;
  };
  std::vector<Slow> slow;
  long opened = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (static_cast<int>(slow.size()) < count) {
      const int fd = connectTo(port);
      if (fd < 0) {
        break;
      }
      slow.push_back({fd, 0});
      ++opened;
    }
    for (Slow& s : slow) {
      if (s.fd >= 0 && ::send(s.fd, head.data() + s.sent % head.size(), 1, MSG_NOSIGNAL) != 1) {
        ::close(s.fd);
        s.fd = -1;  // closed by the server: replaced on the next round
      }
      ++s.sent;
    }
    std::erase_if(slow, [](const Slow& s) { return s.fd < 0; });
    if (opened == count) {
      std::printf("holding %d\n", count);
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::printf("%ld\n", opened);
  return 0;
}
