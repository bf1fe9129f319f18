/*
 * Finds the end of one HTTP request in a growing buffer and judges whether it may be taken up.
 * frameRequest looks for the empty line, checks the bounds and has bodyLength read the body's
 * length from the header lines. Both lengths stay in the caller's RequestFrame, so once the head
 * is accepted a later call just compares sizes. endsConnection walks a head the same way, and both
 * walks match header names through namedLine.
 */
#include "service/request_framing.h"

#include <string_view>

namespace varnock::service {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// lowerName must be in lower case, since just the line's letters are folded. value is set on a
// match alone, without the blanks around it; a value of nothing but blanks gives an empty view.
bool namedLine(std::string_view line, std::string_view lowerName, std::string_view& value) {
  if (line.size() <= lowerName.size() || line[lowerName.size()] != ':') {
    return false;
  }
  for (std::size_t i = 0; i < lowerName.size(); ++i) {
    if (asciiLower(line[i]) != lowerName[i]) {
      return false;
    }
  }
  const std::size_t first = line.find_first_not_of(" \t", lowerName.size() + 1);
  const std::size_t last = line.find_last_not_of(" \t");
  value =
      first == std::string_view::npos ? std::string_view() : line.substr(first, last - first + 1);
  return true;
}

// The body's length, from the header lines of head (the request line first, each line ended by
// CR LF). Read in place: every request passes here.
Framing bodyLength(std::string_view head, std::size_t maxBodyBytes, std::size_t& length) {
  length = 0;
  bool named = false;
  // at is the CR LF before the line to be read, which skips the request line. head must end in CR
  // LF, so that next is found for the last line too.
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();) {
    const std::size_t next = head.find("\r\n", at + 2);
    const std::string_view line = head.substr(at + 2, next - at - 2);
    std::string_view value;
    if (namedLine(line, "transfer-encoding", value)) {
      return Framing::kLengthRequired;
    }
    if (namedLine(line, "content-length", value)) {
      // At most nine digits, so parsed stays within 999999999 and cannot overflow even 32 bits.
      if (value.empty() || value.size() > 9 ||
          value.find_first_not_of("0123456789") != std::string_view::npos) {
        return Framing::kBadRequest;
      }
      std::size_t parsed = 0;
      for (const char digit : value) {
        parsed = parsed * 10 + static_cast<std::size_t>(digit - '0');
      }
      // A repeated length passes if the number is the same: 5 and 05 agree, 5 and 6 are refused.
      if (named && parsed != length) {
        return Framing::kBadRequest;
      }
      named = true;
      length = parsed;
    }
    at = next;
  }
  return length > maxBodyBytes ? Framing::kBodyTooLarge : Framing::kComplete;
}

}  // namespace

Framing frameRequest(const std::string& bytes, RequestFrame& frame, const HttpLimits& limits) {
  if (frame.headLength == 0) {
    // The empty line's four bytes may be split between calls. If 36 bytes came, ending in CR LF
    // CR, the search resumes at 33 and finds all four.
    const std::size_t from = frame.scannedTo >= 3 ? frame.scannedTo - 3 : 0;
    const std::size_t end = bytes.find("\r\n\r\n", from);
    frame.scannedTo = bytes.size();
    const std::size_t lineEnd = bytes.find("\r\n");
    // Until a line end comes, all the bytes count as request line, so an endless one is refused
    // without waiting for its end.
    if ((lineEnd == std::string::npos ? bytes.size() : lineEnd) > limits.maxRequestLineBytes) {
      return Framing::kLineTooLong;
    }
    if (end == std::string::npos) {
      return bytes.size() > limits.maxHeadBytes ? Framing::kHeadTooLarge : Framing::kIncomplete;
    }
    if (end + 4 > limits.maxHeadBytes) {
      return Framing::kHeadTooLarge;
    }
    // end + 2 keeps the last header line's CR LF, which bodyLength relies on.
    const Framing body = bodyLength(std::string_view(bytes).substr(0, end + 2), limits.maxBodyBytes,
                                    frame.bodyLength);
    if (body != Framing::kComplete) {
      return body;
    }
    frame.headLength = end + 4;
  }
  // A 37-byte head with a body of 5 is complete at 42 bytes; bytes beyond that do not matter here.
  return bytes.size() >= frame.headLength + frame.bodyLength ? Framing::kComplete
                                                             : Framing::kIncomplete;
}

bool endsConnection(std::string_view head) {
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  constexpr std::string_view kHttp10 = " HTTP/1.0";
  const bool http10 = requestLine.size() >= kHttp10.size() &&
                      requestLine.substr(requestLine.size() - kHttp10.size()) == kHttp10;
  // The first Connection line counts, as in httplib; its value is compared as httplib compares
  // it, except that "close" is taken in any case.
  std::string_view connection;
  for (std::size_t at = lineEnd; at != std::string_view::npos && at + 2 < head.size();) {
    const std::size_t next = head.find("\r\n", at + 2);
    if (namedLine(head.substr(at + 2, next - at - 2), "connection", connection)) {
      break;
    }
    at = next;
  }
  // The size is compared first, so the loop stays within connection and a list such as "close, x"
  // does not match.
  bool close = connection.size() == 5;
  for (std::size_t i = 0; close && i < 5; ++i) {
    close = asciiLower(connection[i]) == "close"[i];
  }
  return close || (http10 && connection != "Keep-Alive");
}

const char* refusalStatus(Framing refusal) {
  switch (refusal) {
    case Framing::kBadRequest:
      return "400 Bad Request";
    case Framing::kLengthRequired:
      return "411 Length Required";
    case Framing::kBodyTooLarge:
      return "413 Payload Too Large";
    case Framing::kLineTooLong:
      return "414 URI Too Long";
    // kHeadTooLarge ends here, but so would kIncomplete and kComplete: pass refusals only.
    default:
      return "431 Request Header Fields Too Large";
  }
}

}  // namespace varnock::service
