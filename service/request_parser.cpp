#include "service/request_parser.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

#include <optional>
#include <vector>

namespace varnock::service {

namespace {

namespace http = boost::beast::http;
using boost::beast::error_code;

// Where a piece of the request lies in its bytes. Beast reads the request line and whole
// header lines as they come, and the bytes may move before the rest arrives: views are made
// from these only once the request is whole.
struct Span {
  std::size_t at = 0;
  std::size_t size = 0;
};

bool hostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~!$&'()*+,;=:[]%").find(c) != std::string_view::npos;
}

// A request line of three parts whose last is "HTTP/" DIGIT "." DIGIT, only not a version
// served here: the request is well formed, its version is not supported.
bool otherVersionLine(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n");
  if (end == std::string_view::npos) {
    return false;
  }
  const std::string_view line = bytes.substr(0, end);
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  if (first == std::string_view::npos || first == 0 || last <= first + 1 ||
      line.find(' ', first + 1) != last) {
    return false;
  }
  const std::string_view version = line.substr(last + 1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return version.size() == 8 && version.starts_with("HTTP/") && digit(version[5]) &&
         version[6] == '.' && digit(version[7]) && version != "HTTP/1.0" && version != "HTTP/1.1";
}

class Parser final : public http::basic_parser<true> {
 public:
  // Where the bytes given to put begin in the request's bytes; set before each put.
  const char* base = nullptr;
  std::size_t baseSize = 0;
  std::size_t baseOffset = 0;

  Span method, target;
  int version = 11;
  // Kept by the owner from request to request, so that its room is made once.
  std::vector<std::pair<Span, Span>>* fields = nullptr;
  int hosts = 0;
  // A status decided here rather than by Beast's own errors.
  int refusal = 0;

 private:
  // A view of what was given to put, as a span of the request's bytes; false when it lies
  // elsewhere, which Beast does only for a value it joined from folded lines.
  bool spanOf(std::string_view piece, Span& span) const {
    if (piece.empty()) {
      span = Span{baseOffset, 0};
      return true;
    }
    if (piece.data() < base || piece.data() + piece.size() > base + baseSize) {
      return false;
    }
    span = Span{baseOffset + static_cast<std::size_t>(piece.data() - base), piece.size()};
    return true;
  }

  void refuse(int status, error_code& ec) {
    refusal = status;
    ec = http::error::bad_value;  // stops the parser; the status is ours
  }

  void on_request_impl(http::verb, std::string_view methodText, std::string_view targetText,
                       int versionNumber, error_code& ec) override {
    if (!spanOf(methodText, method) || !spanOf(targetText, target)) {
      refuse(400, ec);
    }
    version = versionNumber;
  }

  void on_response_impl(int, std::string_view, int, error_code&) override {}

  void on_field_impl(http::field known, std::string_view name, std::string_view value,
                     error_code& ec) override {
    Span nameSpan, valueSpan;
    if (!spanOf(name, nameSpan) || !spanOf(value, valueSpan)) {
      refuse(400, ec);  // a folded line
      return;
    }
    if (known == http::field::transfer_encoding) {
      refuse(411, ec);
      return;
    }
    if (known == http::field::host) {
      ++hosts;
      for (const char c : value) {
        if (!hostCharacter(c)) {
          refuse(400, ec);
          return;
        }
      }
    }
    fields->emplace_back(nameSpan, valueSpan);
  }

  void on_header_impl(error_code& ec) override {
    if (hosts > 1 || (version == 11 && hosts == 0)) {
      refuse(400, ec);
    }
  }

  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  // No route reads a body: it is read and dropped.
  std::size_t on_body_impl(std::string_view body, error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, std::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, std::string_view body, error_code&) override {
    return body.size();
  }
  void on_finish_impl(error_code&) override {}
};

}  // namespace

struct RequestParser::Beast {
  Beast(const HttpLimits& bounds, std::string_view peer) : limits(bounds) {
    request.peer = peer;
    start();
  }

  void start() {
    parser.emplace();
    fields.clear();
    parser->fields = &fields;
    parser->header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
    parser->body_limit(limits.maxBodyBytes);
    parser->eager(false);
    read = 0;
    refusal = 0;
    request.fields.clear();
  }

  int refusalFor(const error_code& ec, std::string_view bytes) const {
    if (parser->refusal != 0) {
      return parser->refusal;
    }
    if (ec == http::error::header_limit) {
      return 431;
    }
    if (ec == http::error::body_limit) {
      return 413;
    }
    if (ec == http::error::bad_version && otherVersionLine(bytes)) {
      return 505;
    }
    return 400;
  }

  const HttpLimits& limits;
  std::optional<Parser> parser;
  std::vector<std::pair<Span, Span>> fields;
  std::size_t read = 0;  // bytes Beast has taken
  int refusal = 0;
  HttpRequest request;
};

RequestParser::RequestParser(const HttpLimits& limits, std::string_view peer)
    : beast_(std::make_unique<Beast>(limits, peer)) {}

RequestParser::~RequestParser() = default;

ParseState RequestParser::parse(std::string_view bytes) {
  Beast& b = *beast_;
  Parser& parser = *b.parser;
  if (!parser.is_header_done()) {
    // Beast bounds the head alone; the request line has a bound of its own.
    const std::size_t lineEnd = bytes.find("\r\n");
    if ((lineEnd == std::string_view::npos ? bytes.size() : lineEnd) >
        b.limits.maxRequestLineBytes) {
      b.refusal = 414;
      return ParseState::kRefused;
    }
  }
  while (!parser.is_done()) {
    parser.base = bytes.data() + b.read;
    parser.baseSize = bytes.size() - b.read;
    parser.baseOffset = b.read;
    error_code ec;
    const std::size_t taken =
        parser.baseSize == 0
            ? 0
            : parser.put(boost::asio::const_buffer(parser.base, parser.baseSize), ec);
    b.read += taken;
    // Beast takes nothing and says nothing when a body waits for bytes that have not come.
    if (ec == http::error::need_more || (!ec && taken == 0)) {
      // Beast counts the head's bytes that it has not yet taken; the bound is on all of them.
      if (!parser.is_header_done() && bytes.size() >= b.limits.maxHeadBytes) {
        b.refusal = 431;
        return ParseState::kRefused;
      }
      return ParseState::kIncomplete;
    }
    if (ec) {
      b.refusal = b.refusalFor(ec, bytes);
      return ParseState::kRefused;
    }
  }
  HttpRequest& request = b.request;
  auto view = [bytes](const Span& span) { return bytes.substr(span.at, span.size); };
  request.method = view(parser.method);
  request.target = view(parser.target);
  request.version = parser.version;
  request.keepAlive = parser.keep_alive();
  request.fields.clear();
  for (const auto& [name, value] : b.fields) {
    request.fields.emplace_back(view(name), view(value));
  }
  return ParseState::kComplete;
}

const HttpRequest& RequestParser::request() const { return beast_->request; }

std::size_t RequestParser::length() const { return beast_->read; }

int RequestParser::refusal() const { return beast_->refusal; }

void RequestParser::next() { beast_->start(); }

}  // namespace varnock::service
