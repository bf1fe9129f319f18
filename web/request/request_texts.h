// Text rules of one web request: the request header block, the verb, the timeout, the proxy
// name, the object name, and reading the status, location and cookies out of the response
// header block. No platform calls here.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// The text after the last occurrence of marker; empty when it does not occur.
[[nodiscard]] Text textAfterLast(std::string_view text, std::string_view marker);

// The value of header `name` (matched with case): in the first line of the block that begins
// with name, the text after the last "name: ". Empty when no line begins with name or that
// line lacks "name: ".
[[nodiscard]] Text headerValue(std::string_view block, std::string_view name);

// 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; anything else GET.
[[nodiscard]] Text requestVerb(int method);

// timeoutSeconds above 0 in milliseconds (capped at the largest int), else 30000.
[[nodiscard]] int timeoutMilliseconds(int timeoutSeconds);

// The proxy name handed to the session: empty without a proxy, the proxy itself for a secure
// request, "http=" and the proxy otherwise.
[[nodiscard]] Text sessionProxyName(std::string_view proxy, bool secure);

// The object requested: the URL's path and query, or "/" alone when the path is empty.
[[nodiscard]] Text objectName(std::string_view path, std::string_view extra);

// The header block sent with the request: the caller's headers, the defaults they lack (when
// completeHeaders), names normalised (when normalizeNames), a "Connection: keep-alive" line
// dropped when it is the block's Connection header, and the Cookie line for `cookies` unless the
// block carries its own.
[[nodiscard]] Text buildRequestHeaders(std::string_view headers, int method,
                                       std::string_view cookies, bool completeHeaders,
                                       bool normalizeNames);

// The status line of a raw response header block without "HTTP/1.1 " ("200 OK").
[[nodiscard]] Text statusFromHeaderBlock(std::string_view block);

// The target of a "Location: " line (name matched without case); false for any other line.
bool locationFromLine(std::string_view line, Text& location);

// Appends the cookie items of `received` (a cookie text) to `held`, keeping "; " between items.
void appendCookieItems(Text& held, std::string_view received);

}  // namespace varnock
