// A server program started by a test: its output goes to a file, and it is stopped with
// SIGTERM (SIGKILL if it does not end within a deadline) when the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/socket_support.h"

extern char** environ;

namespace varnock::testing {

inline std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Polls condition until it holds or the deadline passes; the result of the last poll.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The port a service started with --port 0 says it serves on; 0 until it has said so.
inline int servingPort(const std::string& output) {
  const std::string said = "varnock-service: serving ";
  const std::size_t line = output.find(said);
  const std::size_t end = output.find('\n', line);
  if (line == std::string::npos || end == std::string::npos) {
    return 0;
  }
  const std::size_t colon = output.rfind(':', end);
  return std::atoi(output.substr(colon + 1, end - colon - 1).c_str());
}

class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, std::string logPath)
      : argv_(std::move(argv)), logPath_(std::move(logPath)) {}
  ~ChildProcess() { stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool start() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (std::string& arg : argv_) {
      args.push_back(arg.data());
    }
    args.push_back(nullptr);
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      pid_ = 0;
    }
    return pid_ != 0;
  }

  // SIGTERM, then SIGKILL when it has not ended within the deadline. The exit status, or -1.
  int stop(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    if (pid_ == 0) {
      return -1;
    }
    ::kill(pid_, SIGTERM);
    int status = -1;
    const bool ended =
        waitFor([this, &status] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, deadline);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Waits for the program to end by itself; its exit status, or -1 when it has not ended
  // within the deadline (it is then stopped).
  int waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    int status = -1;
    if (pid_ == 0 ||
        !waitFor([this, &status] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, deadline)) {
      stop();
      return -1;
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output() const { return fileText(logPath_); }

 private:
  std::vector<std::string> argv_;
  std::string logPath_;
  pid_t pid_ = 0;
};

// redis-server on 127.0.0.1:port, keeping nothing on disk.
class RedisServer {
 public:
  RedisServer(int port, const std::string& folder)
      : port_(port),
        process_({VARNOCK_REDIS_SERVER, "--port", std::to_string(port), "--bind", "127.0.0.1",
                  "--save", "", "--appendonly", "no", "--dir", folder, "--protected-mode", "yes"},
                 folder + "/redis-" + std::to_string(port) + ".log") {}

  // Starts it and waits until it takes connections.
  bool start() {
    return process_.start() && waitFor([this] { return portAnswers(port_); });
  }
  void stop() { process_.stop(); }
  int port() const { return port_; }
  std::string output() const { return process_.output(); }

 private:
  int port_;
  ChildProcess process_;
};

// The real service program, given args after "--port 0": started, and waited for until it says
// where it serves.
class ServiceProgram {
 public:
  ServiceProgram(const std::vector<std::string>& args, const std::string& logPath)
      : process_(withProgram(args), logPath) {}

  bool start() {
    return process_.start() && waitFor([this] { return servingPort(process_.output()) > 0; });
  }
  int port() const { return servingPort(process_.output()); }
  // The exit status, or -1.
  int stop() { return process_.stop(); }
  std::string output() const { return process_.output(); }

 private:
  static std::vector<std::string> withProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VARNOCK_SERVICE_PROGRAM, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  ChildProcess process_;
};

}  // namespace varnock::testing
