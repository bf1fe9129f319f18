// The quick page against httplib: every request gets the same bytes back either way, and the
// plain ones are taken the quick way.
#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

#include "service/http_server.h"
#include "service/quick_page.h"

namespace varnock::service {
namespace {

// The page shows what its function was given: the peer and the header values it reads.
template <typename Request>
std::string pageBody(const Request& request) {
  std::string body = request.peer() + "|";
  // A comma follows each value, so the number and order of repeated headers show in the bytes.
  // Peer p with the values a and b and the real address c gives "p|a,b,|c".
  for (std::size_t i = 0; i < request.headerCount("X-Forwarded-For"); ++i) {
    body += request.header("X-Forwarded-For", i) + ",";
  }
  return body + "|" + request.header("X-Real-IP", 0);
}

// Gives httplib's request the three calls that pageBody makes on a QuickRequest, so one template
// builds both bodies. It keeps only a reference, so it must not outlive the handler call it is
// made in.
struct HttplibView {
  const httplib::Request& request;
  const std::string& peer() const { return request.remote_addr; }
  std::size_t headerCount(const char* name) const { return request.get_header_value_count(name); }
  std::string header(const char* name, std::size_t i) const {
    return request.get_header_value(name, i);
  }
};

TEST(QuickPage, AnswersAsHttplibDoesAndTakesThePlainRequestsQuickly) {
  HttpServer byHttplib{HttpLimits{}};
  // httplib reads this path as a regular expression, hence the escaped dot, while the quick page
  // below takes the path literally. With a bare dot, /test/onlineXasp would get the page here and
  // the two servers would differ.
  byHttplib.Get("/test/online\\.asp",
                [](const httplib::Request& request, httplib::Response& response) {
                  response.set_header("Cache-Control", "no-cache");
                  response.set_content(pageBody(HttplibView{request}), "text/html; charset=gbk");
                });
  HttpServer quick{HttpLimits{}};
  int quickAnswers = 0;
  // No Get handler is registered on this server. For a case with 0 quick answers that still gets
  // the page, such as the HTTP/1.0 one, setQuickPage alone has to make the slower way answer too.
  quick.setQuickPage(QuickPage{
      .path = "/test/online.asp",
      .contentType = "text/html; charset=gbk",
      .headers = {{"Cache-Control", "no-cache"}},
      .body = [](const QuickRequest& request) { return pageBody(request); },
      .answered = [&quickAnswers](const QuickRequest&, std::size_t) { ++quickAnswers; },
  });
  // Both servers get the same error body, so the cases that match no route can be compared byte
  // for byte.
  for (HttpServer* server : {&byHttplib, &quick}) {
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
      response.set_content("not found", "text/plain");
    });
  }

  // Ends after the request line, so each case adds its own headers and the blank line.
  const std::string get = "GET /test/online.asp HTTP/1.1\r\n";
  struct Case {
    std::string request;
    int quickAnswers;
  } cases[] = {
      {get + "Host: varnock\r\n\r\n", 1},
      {get + "\r\n", 1},
      {get + "Connection: close\r\n\r\n", 1},
      {get + "Connection: Close\r\n\r\n", 1},  // httplib closes on "close" exactly
      {get + "Connection: keep-alive\r\nConnection: close\r\n\r\n", 1},
      {get + "x-forwarded-for: 198.51.100.1\r\nX-FORWARDED-FOR:198.51.100.2\r\n"
             "X-Real-IP:  \t198.51.100.3\r\nUser-Agent: Mozilla/4.0 (compatible)\r\n\r\n",
       1},
      {get + get + "Host: a\r\n\r\n", 0},  // a second request line is no header
      {get + "X-Real-IP: 198.51.100.3 \r\n\r\n", 0},
      {get + "X-Real-IP:\r\n\r\n", 0},
      {get + "X-Real-IP: 198.51.100.%33\r\n\r\n", 0},
      {get + "X-Real-IP : 198.51.100.3\r\n\r\n", 0},
      {get + "Range: bytes=0-3\r\n\r\n", 0},
      {get + "Accept-Encoding: gzip, deflate\r\n\r\n", 0},
      {get + "Expect: 100-continue\r\n\r\n", 0},
      {get + "Content-Length: 3\r\n\r\nabc", 0},
      {"GET /test/online.asp HTTP/1.0\r\n\r\n", 0},
      {"GET /test/online.asp?x=1 HTTP/1.1\r\n\r\n", 0},
      {"GET /test/online%2Easp HTTP/1.1\r\n\r\n", 0},
      {"HEAD /test/online.asp HTTP/1.1\r\n\r\n", 0},
      {"GET /test/onlineXasp HTTP/1.1\r\n\r\n", 0},
      // Pipelined: each answered in turn, nothing after the one that closes.
      {get + "Host: a\r\n\r\n" + get + "Host: a\r\n\r\n" + get + "Connection: close\r\n\r\n" + get +
           "\r\n",
       3},
  };
  for (const Case& c : cases) {
    // The answered callback holds this counter by reference across all cases, so it starts again
    // at 0 for each.
    quickAnswers = 0;
    const std::string expected = byHttplib.answerBytes(c.request, "127.0.0.2");
    EXPECT_EQ(quick.answerBytes(c.request, "127.0.0.2"), expected) << c.request;
    EXPECT_EQ(quickAnswers, c.quickAnswers) << c.request;
    // Two servers that both answer nothing would pass the comparison above.
    EXPECT_NE(expected, "") << c.request;
  }
}

}  // namespace
}  // namespace varnock::service
