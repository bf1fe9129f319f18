#include "web/request/request_texts.h"

#include <climits>

#include "web/fetch/header_text.h"
#include "web/request/request_engine.h"

namespace varnock {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  return find(text, needle, 1, true) > 0;
}

// A default header line and the text whose presence in the block (any case) suppresses it.
struct DefaultHeader {
  const char* search;
  const char* line;
  bool postOnly;
};

constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ",
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n",
     false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
};

constexpr int kPost = 1;

}  // namespace

Text textAfterLast(std::string_view text, std::string_view marker) {
  if (marker.empty()) return {};
  const int at = findLast(text, marker);
  if (at < 1) return {};
  return Text(text.substr(static_cast<std::size_t>(at - 1) + marker.size()));
}

Text headerValue(std::string_view block, std::string_view name) {
  for (const Text& line : split(block, "\r\n")) {
    if (startsWith(line, name)) return textAfterLast(line, concat({name, ": "}));
  }
  return {};
}

Text requestVerb(int method) {
  static constexpr const char* kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                           "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  if (method < 0 || method > 7) method = 0;
  return kVerbs[method];
}

int timeoutMilliseconds(int timeoutSeconds) {
  if (timeoutSeconds <= 0) return kDefaultPhaseTimeoutMs;
  const long long ms = static_cast<long long>(timeoutSeconds) * 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

Text sessionProxyName(std::string_view proxy, bool secure) {
  if (proxy.empty()) return {};
  return secure ? Text(proxy) : concat({"http=", proxy});
}

Text objectName(std::string_view path, std::string_view extra) {
  if (path.empty()) return "/";
  return concat({path, extra});
}

Text buildRequestHeaders(std::string_view headers, int method, std::string_view cookies,
                         bool completeHeaders, bool normalizeNames) {
  Text block = headers.empty() ? Text() : concat({headers, "\r\n"});
  if (completeHeaders) {
    for (const DefaultHeader& header : kDefaultHeaders) {
      if (header.postOnly && method != kPost) continue;
      if (!containsIgnoringCase(block, header.search)) block += header.line;
    }
  }
  if (normalizeNames) block = normalizeHeaderNames(block);

  // WinHTTP keeps connections alive by itself; a keep-alive line of our own is dropped.
  if (find(block, "Connection") > 0 && headerValue(block, "Connection") == "keep-alive") {
    block = replace(block, "Connection: keep-alive\r\n");
  }

  // A Cookie line of the caller's own takes the place of `cookies`. The line is separated from
  // the block only where the block has no line break of its own: WinHTTP rejects a block that
  // begins with an empty line, so cookies sent without other headers would otherwise fail.
  if (!cookies.empty() && !containsIgnoringCase(block, "Cookie:")) {
    if (!block.empty() && !endsWith(block, "\r\n")) block += "\r\n";
    if (containsIgnoringCase(cookies, "Cookie:")) {
      block += concat({cookies, "\r\n"});
    } else {
      block += concat({"Cookie: ", cookies, "\r\n"});
    }
  }
  return block;
}

Text statusFromHeaderBlock(std::string_view block) {
  if (block.size() <= 9) return {};
  const std::string_view rest = block.substr(9);
  const std::size_t end = rest.find("\r\n");
  return Text(end == std::string_view::npos ? rest : rest.substr(0, end));
}

bool locationFromLine(std::string_view line, Text& location) {
  constexpr std::string_view kName = "Location: ";
  if (line.size() < kName.size() || !equalsIgnoringAsciiCase(line.substr(0, kName.size()), kName)) {
    return false;
  }
  location = Text(line.substr(kName.size()));
  return true;
}

void appendCookieItems(Text& held, std::string_view items) {
  // Items arrive as "a=1; b=2; "; a held text that is not closed by "; " would otherwise run
  // into the first new item.
  if (items.empty()) return;
  if (!held.empty() && !endsWith(held, "; ")) held += "; ";
  held += items;
}

}  // namespace varnock
