// One page answered straight from the bytes of its request, without httplib's request and answer
// objects: the online count, which every running copy of the program asks for every few
// seconds. Only plain requests are taken this way (a GET of exactly the page on HTTP/1.1, no
// body, header lines of a few known names in their simplest form); httplib answers every other
// one with the same function and the same header lines, so both ways give the same bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnock::service {

// The request of the page, as its function sees it, whichever way it came.
class QuickRequest {
 public:
  virtual ~QuickRequest() = default;
  [[nodiscard]] virtual const std::string& peer() const = 0;
  // How many header lines are named name (in any case), and the value of the i-th of them.
  [[nodiscard]] virtual std::size_t headerCount(std::string_view name) const = 0;
  [[nodiscard]] virtual std::string header(std::string_view name, std::size_t i) const = 0;
};

struct QuickPage {
  std::string path;
  std::string contentType;
  // Header lines of every answer, besides Content-Type, Content-Length and the connection's.
  std::vector<std::pair<std::string, std::string>> headers;
  std::function<std::string(const QuickRequest&)> body;
  // Told of each answer taken the quick way (httplib's logger sees the others): the request
  // and the body's size.
  std::function<void(const QuickRequest&, std::size_t)> answered;
};

class QuickAnswerer {
 public:
  // The connection header lines are those httplib writes with these settings.
  QuickAnswerer(QuickPage page, long keepAliveSeconds, long keepAliveMax);

  [[nodiscard]] const QuickPage& page() const { return page_; }

  // Answers request (one whole request: head and body) into out when it is plain, and says
  // whether the connection closes after it. False, with out untouched, for any other request.
  bool answer(std::string_view request, const std::string& peer, bool closeAfter, std::string& out,
              bool& closes) const;

 private:
  QuickPage page_;
  std::string requestLine_;
  // Each answer's head around the body's length: kept alive and closing.
  std::string keptBefore_, keptAfter_, closingBefore_, closingAfter_;
};

}  // namespace varnock::service
