// The service as the run command starts it: the real program on the sample content, stopped
// with SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/service/http_get.h"

// POSIX leaves this declaration to the program. It hands the test's own environment to the
// service.
extern char** environ;

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(ServiceProgram, ServesTheSampleContentAndStopsOnSigterm) {
  const std::string port = std::to_string(VARNOCK_SERVICE_TEST_PORT);
  const std::string content = VARNOCK_SAMPLE_CONTENT;
  const std::string logPath = testing::TempDir() + "varnock-service-test.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is the service's standard output. O_TRUNC drops the lines of an earlier run,
  // which would otherwise be counted at the end.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The array ends in a null pointer, as posix_spawn requires, and points into port and content,
  // which have to live until the call.
  const char* argv[] = {VARNOCK_SERVICE_PROGRAM, "--port", port.c_str(), "--content",
                        content.c_str(),         nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, VARNOCK_SERVICE_PROGRAM, &actions, nullptr,
                        const_cast<char* const*>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&actions);

  const int portNumber = VARNOCK_SERVICE_TEST_PORT;
  std::string homeBody;
  bool answered = false;
  // Waits 50 ms before each of up to 100 tries, about 5 seconds besides the requests themselves.
  // It stops at the first answer, so the home page is logged once.
  for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const varnock::testing::HttpReply home = varnock::testing::httpGet(portNumber, "/");
    if (home.status != 0) {
      answered = true;
      homeBody = home.body;
    }
  }
  // FAIL leaves the test at once, so the child is killed and reaped first; otherwise it could go
  // on holding the port for the next run.
  if (!answered) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the service did not answer; its output:\n" << fileBytes(logPath);
  }
  EXPECT_EQ(homeBody, fileBytes(content + "/index.html"));
  EXPECT_EQ(varnock::testing::httpGet(portNumber, "/test/mx.txt").body,
            fileBytes(content + "/test/mx.txt"));
  EXPECT_EQ(varnock::testing::httpGet(portNumber, "/test/1.MP3").body,
            fileBytes(content + "/test/1.MP3"));
  const std::string online = varnock::testing::httpGet(portNumber, "/test/online.asp").body;
  // The phrase is GBK, two bytes to a Chinese character, so these checks compare its first and
  // last characters.
  EXPECT_EQ(online.substr(0, 2), "\xB5\xB1");
  EXPECT_EQ(online.substr(online.size() - 2), "\xCF\xDF");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = -1;
  // WNOHANG lets the test give up after about 5 seconds instead of hanging on a service that
  // ignores the signal.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // If the child was never reaped, status is still -1, which does not read as a normal exit, so a
  // service that is still running lands here.
  if (!WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the service did not stop on SIGTERM";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // One log line per request; the service has ended, so every line is written.
  std::istringstream log(fileBytes(logPath));
  int requestLines = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find(" GET /") != std::string::npos) {
      ++requestLines;
    }
  }
  // One for the home page, then mx.txt, 1.MP3 and online.asp.
  EXPECT_EQ(requestLines, 4);
}

}  // namespace
