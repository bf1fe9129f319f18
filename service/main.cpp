// varnock-service: serves the program's home page, online count, supporters list and music
// from a content folder; see kServiceHelp (--help) for its options.
// Logs on standard output; tells systemd once it is ready; SIGTERM or SIGINT stops it cleanly.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <systemd/sd-daemon.h>

#include <cstdio>
#include <thread>

#include "service/content_service.h"
#include "service/log_writer.h"

int main(int argc, char** argv) {
  using namespace varnock::service;
  std::string error;
  const std::optional<ServiceOptions> options =
      parseServiceOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "varnock-service: %s\n%s\n", error.c_str(), kServiceUsage);
    return 2;
  }
  if (options->help) {
    std::printf("%s\n\n%s", kServiceUsage, kServiceHelp);
    return 0;
  }
  if (options->version) {
    std::printf("varnock-service %s\n", VARNOCK_VERSION);
    return 0;
  }

  // Every connection is a descriptor, and many may wait at once: take all the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Stop signals are taken by one thread with sigwait, so that stopping the server never
  // happens inside a signal handler. They are blocked before any other thread exists.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  LogWriter log(stdout);
  ContentService service(*options, [&log](const std::string& line) { log.line(line); });
  if (!service.bind()) {
    std::fprintf(stderr, "varnock-service: cannot listen on %s:%d\n",
                 options->listenAddress.c_str(), options->port);
    return 1;
  }
  const std::string serving = "serving " + options->contentFolder + " on " +
                              options->listenAddress + ":" + std::to_string(service.port());
  log.line("varnock-service: " + serving);
  // Connections are taken from the moment the socket listens; they wait until serving begins.
  sd_notifyf(0, "READY=1\nSTATUS=%s", serving.c_str());

  std::thread signalWaiter([&service, &stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    sd_notify(0, "STOPPING=1");
    service.stop();
  });
  const bool served = service.run();
  // When the server ended for another reason, wake the waiter so that it can be joined.
  pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  // Through the log, so that it comes after every request line.
  log.line("varnock-service: stopped");
  return served ? 0 : 1;
}
