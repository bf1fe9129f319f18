// URL splitting and the header-block and cookie-text functions shared by both HTTP clients.
// A header block is lines "Name: value" joined by CR LF; a cookie text is items "name=value"
// joined by "; ". All texts are GBK; letter case folding touches ASCII letters only.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace varnock {

// Host of an absolute URL, lower-cased, without port: "HTTP://Srv:8080/a?b" -> "srv".
[[nodiscard]] Text urlHost(std::string_view url);
// Port named after the host, else 443 for an "https" URL and 80 otherwise.
[[nodiscard]] int urlPort(std::string_view url);
// Everything from the first "/" after the host, query included, in the caller's letter case;
// "/" when there is none.
[[nodiscard]] Text urlPath(std::string_view url);

// Trimmed text after the first ":"; empty when there is no ":".
[[nodiscard]] Text textAfterColon(std::string_view text);
// Text before the first occurrence of marker (matched with case); empty when it is absent.
[[nodiscard]] Text textBefore(std::string_view text, std::string_view marker);

// Drops lines without ":" and capitalises the first letter of the name and of every part of it
// after a "-": "x-requested-with:y" -> "X-Requested-With:y". Lines joined by CR LF, none after
// the last.
[[nodiscard]] Text normalizeHeaderNames(std::string_view headers);

// The cookie item carried by one response header line whose name is exactly "Set-Cookie",
// without its attributes; nothing for any other line.
[[nodiscard]] std::optional<Text> setCookieItem(std::string_view line);
// Every Set-Cookie item of a response header block, each followed by "; " (callers remove the
// final separator).
[[nodiscard]] Text collectSetCookies(std::string_view responseHeaders);
// Without a final "; " when it ends with one.
[[nodiscard]] Text withoutFinalCookieSeparator(std::string_view cookies);

// Received cookies first, then the sent ones whose names were not received; items whose value
// is "deleted" are removed, and so are repeated items.
[[nodiscard]] Text mergeCookies(std::string_view sent, std::string_view received);
// Trimmed text before the first "=", or the whole item trimmed when it has none.
[[nodiscard]] Text cookieName(std::string_view item);
// Pieces of text (split at separator) without the repeats of an earlier piece, rejoined.
[[nodiscard]] Text removeDuplicateItems(std::string_view text, std::string_view separator);

// ASCII letters lower-cased; double-byte characters are left whole.
[[nodiscard]] Text asciiLower(std::string_view text);

}  // namespace varnock
