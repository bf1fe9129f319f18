/*
 * Writes answers as HTTP/1.1 text at the end of the caller's buffer, so that several can be
 * gathered in it. Full answers and refusals share the status line and the date; a refusal has no
 * body and announces that the connection closes.
 */
#include "service/http_answer.h"

#include <charconv>
#include <ctime>

namespace varnock::service {

namespace {

// "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n", made once a second per thread.
std::string_view dateLine() {
  // Per thread, so no lock is needed. The returned view points into line and holds only until this
  // thread's next call in a later second, so callers append it at once.
  thread_local std::time_t madeFor = -1;
  thread_local char line[64] = "";
  thread_local std::size_t length = 0;
  const std::time_t now = std::time(nullptr);
  if (now != madeFor) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    length = std::strftime(line, sizeof line, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &utc);
    madeFor = now;
  }
  return std::string_view(line, length);
}

void appendNumber(std::string& out, std::size_t value) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendStatusLine(std::string& out, int status) {
  out.append("HTTP/1.1 ");
  appendNumber(out, static_cast<std::size_t>(status));
  out.append(" ").append(reasonPhrase(status)).append("\r\n");
}

}  // namespace

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "";  // a status line may leave its reason out
  }
}

void appendAnswer(std::string& out, const HttpAnswer& answer, bool headOnly, bool closes,
                  int version) {
  appendStatusLine(out, answer.status);
  out.append(dateLine());
  // Each line in headers must end with its own line break, because Content-Type follows directly.
  out.append(answer.headers);
  out.append("Content-Type: ").append(answer.contentType).append("\r\nContent-Length: ");
  // The body's full size even when headOnly, as HEAD must report what GET would send.
  appendNumber(out, answer.body.size());
  if (closes) {
    // Starts with the line break that Content-Length still lacks; the "\r\n\r\n" below ends
    // whichever line came last, and then the head.
    out.append("\r\nConnection: close");
  } else if (version == 10) {
    // HTTP/1.0 closes by default, so staying open must be said; HTTP/1.1 stays open unless told
    // otherwise.
    out.append("\r\nConnection: keep-alive");
  }
  out.append("\r\n\r\n");
  if (!headOnly) {
    out.append(answer.body);
  }
}

void appendRefusal(std::string& out, int status) {
  appendStatusLine(out, status);
  out.append(dateLine());
  out.append("Content-Length: 0\r\nConnection: close\r\n\r\n");
}

}  // namespace varnock::service
