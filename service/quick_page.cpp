#include "service/quick_page.h"

#include <algorithm>
#include <charconv>

namespace varnock::service {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

// httplib orders an answer's header lines by name, ignoring case.
bool nameBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return asciiLower(x) < asciiLower(y); });
}

// Header names httplib takes no action on (and Connection, read here as httplib reads it).
// Any other name, say Range, Expect or Accept-Encoding, may change the answer: httplib gives it.
constexpr std::string_view kPlainNames[] = {
    "host",      "user-agent", "accept",          "accept-language",   "cache-control",
    "pragma",    "referer",    "x-forwarded-for", "x-forwarded-proto", "x-real-ip",
    "connection"};

bool plainName(std::string_view name) {
  return std::any_of(std::begin(kPlainNames), std::end(kPlainNames),
                     [name](std::string_view plain) { return sameName(name, plain); });
}

// One header line "Name: value": a known name, one or more blanks or none after the colon, and
// a value of printable ASCII without '%' (httplib decodes %XX in header values) and without
// blanks at its end.
bool plainLine(std::string_view line, std::string_view& name, std::string_view& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  name = line.substr(0, colon);
  std::size_t first = colon + 1;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
    ++first;
  }
  value = line.substr(first);
  if (value.empty() || value.back() == ' ' || value.back() == '\t' || !plainName(name)) {
    return false;
  }
  return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
         value.find('%') == std::string_view::npos;
}

// The header lines of a plain request's head, after its request line.
class HeadRequest final : public QuickRequest {
 public:
  HeadRequest(std::string_view lines, const std::string& peer) : lines_(lines), peer_(peer) {}

  const std::string& peer() const override { return peer_; }
  std::size_t headerCount(std::string_view name) const override {
    std::size_t count = 0;
    forEach(name, [&count](std::string_view) {
      ++count;
      return false;
    });
    return count;
  }
  std::string header(std::string_view name, std::size_t i) const override {
    std::string found;
    forEach(name, [&](std::string_view value) {
      if (i-- == 0) {
        found = value;
        return true;
      }
      return false;
    });
    return found;
  }

 private:
  // Calls take(value) for each line named name until it returns true.
  template <typename Take>
  void forEach(std::string_view name, Take take) const {
    for (std::size_t at = 0; at < lines_.size();) {
      const std::size_t end = lines_.find("\r\n", at);
      std::string_view lineName, value;
      if (plainLine(lines_.substr(at, end - at), lineName, value) && sameName(lineName, name) &&
          take(value)) {
        return;
      }
      at = end + 2;
    }
  }

  std::string_view lines_;
  const std::string& peer_;
};

}  // namespace

QuickAnswerer::QuickAnswerer(QuickPage page, long keepAliveSeconds, long keepAliveMax)
    : page_(std::move(page)), requestLine_("GET " + page_.path + " HTTP/1.1\r\n") {
  constexpr std::string_view kLength = "Content-Length";
  for (const bool closing : {false, true}) {
    std::vector<std::pair<std::string, std::string>> lines = page_.headers;
    lines.emplace_back("Content-Type", page_.contentType);
    lines.emplace_back(kLength, "");
    if (closing) {
      lines.emplace_back("Connection", "close");
    } else {
      lines.emplace_back("Keep-Alive", "timeout=" + std::to_string(keepAliveSeconds) +
                                           ", max=" + std::to_string(keepAliveMax));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return nameBefore(a.first, b.first); });
    std::string& before = closing ? closingBefore_ : keptBefore_;
    std::string& after = closing ? closingAfter_ : keptAfter_;
    before = "HTTP/1.1 200 OK\r\n";
    std::string* into = &before;
    for (const auto& [name, value] : lines) {
      if (name == kLength) {
        before += "Content-Length: ";
        into = &after;
        *into += "\r\n";
        continue;
      }
      *into += name + ": " + value + "\r\n";
    }
    after += "\r\n";
  }
}

bool QuickAnswerer::answer(std::string_view request, const std::string& peer, bool closeAfter,
                           std::string& out, bool& closes) const {
  // A plain request is all head: it ends with its empty line.
  if (!request.starts_with(requestLine_) || !request.ends_with("\r\n\r\n")) {
    return false;
  }
  const std::string_view lines =
      request.substr(requestLine_.size(), request.size() - requestLine_.size() - 2);
  bool sawConnection = false;
  bool askedToClose = false;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find("\r\n", at);
    std::string_view name, value;
    if (end == std::string_view::npos || !plainLine(lines.substr(at, end - at), name, value)) {
      return false;
    }
    // httplib reads the first Connection line, and closes on "close" exactly.
    if (!sawConnection && sameName(name, "connection")) {
      sawConnection = true;
      askedToClose = value == "close";
    }
    at = end + 2;
  }
  const HeadRequest quick(lines, peer);
  const std::string body = page_.body(quick);
  closes = closeAfter || askedToClose;
  char length[24];
  const auto written = std::to_chars(length, length + sizeof length, body.size());
  out.append(closes ? closingBefore_ : keptBefore_);
  out.append(length, written.ptr);
  out.append(closes ? closingAfter_ : keptAfter_);
  out.append(body);
  if (page_.answered) {
    page_.answered(quick, body.size());
  }
  return true;
}

}  // namespace varnock::service
