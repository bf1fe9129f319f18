// The program's service requests over WinInet against the real service on 127.0.0.1, serving
// the sample content (started by CTest).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/inet/page_fetcher.h"
#include "text/files.h"
#include "text/numbers.h"
#include "web/fetch/service_protocol.h"

namespace varnock {
namespace {

const Text kService = "http://127.0.0.1:" + std::to_string(VARNOCK_SERVICE_TEST_PORT);

Text sampleFile(const char* relative) {
  // The content folder is a host path; wine shows the host's root as drive Z:.
  Text path = Text("Z:") + VARNOCK_SAMPLE_CONTENT + "/" + relative;
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return textFromBytes(readFile(path));
}

TEST(ServiceOverWinInet, OnlineCountLabelShowsTheServicePhrase) {
  Text label = "在线人数";
  refreshOnlineCount(kService, [&label](const Text& text) { label = text; });
  EXPECT_EQ(label, "当前有1人在线");
}

TEST(ServiceOverWinInet, SeveralRefreshesAtOnceEachGetThePhrase) {
  // Ticks do not wait for each other, so refreshes overlap when the service is slow.
  std::vector<Text> labels(4);
  std::vector<std::thread> workers;
  for (Text& label : labels) {
    workers.emplace_back(
        [&label] { refreshOnlineCount(kService, [&label](const Text& text) { label = text; }); });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (const Text& label : labels) {
    EXPECT_EQ(label, "当前有1人在线");
  }
}

TEST(ServiceOverWinInet, HomePageFieldsAndSupportersListAsServed) {
  const Text home = fetchPage(kService + "/");
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home, sampleFile("index.html"));
  const HomePageFields fields = homePageFields(home);
  EXPECT_EQ(fields.updateUrl, "http://127.0.0.1:18080/");
  EXPECT_FLOAT_EQ(toFloat(fields.latestVersion), 1.1f);
  EXPECT_FALSE(fields.updateNotes.empty());
  EXPECT_FALSE(fields.noticeLine.empty());

  const Text supporters = fetchSupportersList(kService);
  EXPECT_EQ(supporters, sampleFile("test/mx.txt"));
  EXPECT_EQ(supporters.rfind("ASD", 0), 0u);
}

}  // namespace
}  // namespace varnock
