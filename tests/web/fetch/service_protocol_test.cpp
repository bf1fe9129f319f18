/*
 * Pins down the fixed request made to the service and the text rules applied to its pages: the
 * label cut from the online-count page, the four fields of the home page, and which addresses may
 * be opened. The inputs are literals, so no exchange is carried out.
 */
#include "web/fetch/service_protocol.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

TEST(PlainRequest, OneFreshHttp10GetAcceptingAnything) {
  const InetExchange exchange = plainRequestExchange("http://127.0.0.1:18080/test/online.asp");
  EXPECT_EQ(exchange.verb, "GET");
  EXPECT_EQ(exchange.httpVersion, "HTTP/1.0");
  EXPECT_EQ(exchange.host, "127.0.0.1");
  EXPECT_EQ(exchange.port, 18080);
  EXPECT_EQ(exchange.path, "/test/online.asp");
  EXPECT_EQ(exchange.agent, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(exchange.headers, "Accept: */*");
  EXPECT_EQ(exchange.accessType, kAccessDirect);
  EXPECT_FALSE(exchange.sendBody);
  // Tested bit by bit, so other flags may be set as well; the last check means redirects are
  // followed.
  EXPECT_EQ(exchange.flags & kInternetFlagReload, kInternetFlagReload);
  EXPECT_EQ(exchange.flags & kInternetFlagNoCacheWrite, kInternetFlagNoCacheWrite);
  EXPECT_EQ(exchange.flags & kInternetFlagNoAutoRedirect, 0u);
}

// The label is 当, the text up to the first 线 after it, then 线. When a marker is missing the middle
// is empty, which leaves 当线.
TEST(OnlineCount, LabelTextFromThePage) {
  struct Case {
    const char* page;
    const char* label;
  } cases[] = {
      {"当前有3人在线", "当前有3人在线"},
      {"<html>当前有12人在线</html>。线", "当前有12人在线"},
      {"当前在线人数：12人在线", "当前在线"},
      {"no marker", "当线"},
      {"", "当线"},
      {"当前有3人", "当线"},
      // CF DF ("线") straddling two other characters is not the end marker.
      {"当a\xA1\xCF\xDF\xA1线", "当a\xA1\xCF\xDF\xA1线"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onlineCountLabelText(c.page), c.label) << c.page;
  }
}

// The first pair of each marker counts, so the later address between ！ signs is ignored. A marker
// without a partner gives an empty field.
TEST(HomePage, FourFieldsEachBetweenItsOwnMarkers) {
  const HomePageFields fields = homePageFields(
      "<html><body>！http://example.test/setup.exe！ ￥修正了计算器￥ #1.2# *欢迎使用* "
      "！http://later/！</body></html>");
  EXPECT_EQ(fields.updateUrl, "http://example.test/setup.exe");
  EXPECT_EQ(fields.updateNotes, "修正了计算器");
  EXPECT_EQ(fields.latestVersion, "1.2");
  EXPECT_EQ(fields.noticeLine, "欢迎使用");

  const HomePageFields sparse = homePageFields("only #one hash and *one star");
  EXPECT_EQ(sparse.updateUrl, "");
  EXPECT_EQ(sparse.updateNotes, "");
  EXPECT_EQ(sparse.latestVersion, "");
  EXPECT_EQ(sparse.noticeLine, "");
}

// The scheme is compared without regard to case but needs its two slashes, and a leading space is
// not skipped.
TEST(UpdateAddress, OnlyWebAddressesMayBeOpened) {
  const struct {
    const char* address;
    bool web;
  } cases[] = {
      {"http://127.0.0.1:18080/", true},
      {"HTTPS://example.test/setup.exe", true},
      {"Http://x", true},
      {"http:/x", false},
      {"file:///C:/windows/notepad.exe", false},
      {"C:\\windows\\notepad.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"javascript:alert(1)", false},
      {" http://leading-space", false},
      {"", false},
      {"https:", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWebAddress(c.address), c.web) << c.address;
  }
}

}  // namespace
}  // namespace varnock
