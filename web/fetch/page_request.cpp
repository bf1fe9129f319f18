/*
 * Turns a page request into one WinInet exchange, runs it and writes the results back. Header
 * names are normalised before anything reads them; then agent, proxy, flags, header block and body
 * are settled and the executor is called once. Apart from the normalised headers, the request
 * changes only after that call reports its handles opened.
 */
#include "web/fetch/page_request.h"

#include "web/fetch/extract_between.h"
#include "web/fetch/header_text.h"

namespace varnock {

Text verbForMethod(int method) {
  static constexpr const char* kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                           "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  if (method < 0 || method > 7) {
    method = 0;
  }
  return kVerbs[method];
}

Text agentForHeaders(std::string_view headers) {
  if (find(headers, "User-Agent:", 1, true) < 0) {
    return kPageFetcherAgent;
  }
  // The added line break closes a User-Agent line that ends the block, which would otherwise have
  // no end marker to cut at.
  Text agent = trim(extractBetween(Text(headers) + "\r\n", "User-Agent:", "\r\n"));
  if (agent.empty()) {
    agent = textAfterColon(headers);
  }
  return agent;
}

Text completeRequestHeaders(std::string_view headers, std::string_view url, int method) {
  Text block(headers);
  auto lacks = [&block](std::string_view name) { return find(block, name, 1, true) < 0; };
  // An empty block gets its first line without a leading CR LF; each later line puts one in front.
  if (block.empty()) {
    block = "Accept: */*";
  }
  if (lacks("Accept:")) {
    block += "\r\nAccept: */*";
  }
  if (lacks("Referer:")) {
    block += "\r\nReferer: ";
    block += url;
  }
  if (lacks("Accept-Language:")) {
    block += "\r\nAccept-Language: zh-cn";
  }
  if (method == 1 && lacks("Content-Type:")) {
    block += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  return block;
}

Bytes runPageRequest(PageRequest& request, const InetExecutor& execute) {
  if (request.normalizeNames) {
    request.headers = normalizeHeaderNames(request.headers);
  }
  const Text verb = verbForMethod(request.method);
  const bool secure = asciiLower(left(request.url, 8)) == "https://";

  InetExchange exchange;
  exchange.agent = agentForHeaders(request.headers);
  if (!request.proxy.empty()) {
    exchange.accessType = kAccessProxy;
    // WinInet reads "http=host:port" as a proxy for http only, while a bare "host:port" serves
    // every scheme.
    exchange.proxyName = secure ? request.proxy : "http=" + request.proxy;
  }
  exchange.host = urlHost(request.url);
  exchange.port = urlPort(request.url);
  exchange.verb = verb;
  exchange.path = urlPath(request.url);
  exchange.flags = kInternetFlagReload | kInternetFlagNeedFile;
  // Tests presence, not content: a supplied but empty text still stops WinInet from adding its own
  // stored cookies.
  if (request.cookies) {
    exchange.flags |= kInternetFlagNoCookies;
  }
  if (request.noRedirect) {
    exchange.flags |= kInternetFlagNoAutoRedirect;
  }
  exchange.flags |= secure ? kInternetFlagSecure : kInternetFlagIgnoreRedirectToHttps;
  // Redirects between http and https are followed; certificate errors are not ignored.
  exchange.setSecurityFlags = true;
  exchange.securityFlags = kSecurityFlagIgnoreRedirectToHttp | kSecurityFlagIgnoreRedirectToHttps;

  Text headers = request.headers;
  if (request.completeHeaders) {
    headers = completeRequestHeaders(headers, request.url, request.method);
  }
  if (request.cookies && !request.cookies->empty()) {
    // The text may bring its own "Cookie:" prefix, so "a=1" gets one and "Cookie: a=1" only the
    // line break.
    headers += find(*request.cookies, "Cookie:") < 0 ? "\r\nCookie: " : "\r\n";
    headers += *request.cookies;
  }
  exchange.headers = headers;

  Bytes postBytes = request.postBytes;
  // Every verb but GET sends a body, even an empty one; postText counts only when postBytes is
  // empty.
  if (verb != "GET") {
    if (postBytes.empty()) {
      postBytes = bytesOf(request.postText);  // the text goes on the wire as its GBK bytes
    }
    exchange.sendBody = true;
    exchange.body = postBytes;
  }

  InetOutcome outcome = execute(exchange);
  if (!outcome.opened) {
    return {};
  }
  request.headers = std::move(headers);
  request.postBytes = std::move(postBytes);
  request.returnedHeaders = std::move(outcome.rawHeaders);
  request.returnedCookies = withoutFinalCookieSeparator(collectSetCookies(request.returnedHeaders));
  // Sent "a=1; b=2" with received "a=9" gives "a=9; b=2".
  if (request.autoMergeCookies && request.cookies) {
    request.returnedCookies = mergeCookies(*request.cookies, request.returnedCookies);
  }
  return std::move(outcome.body);
}

}  // namespace varnock
