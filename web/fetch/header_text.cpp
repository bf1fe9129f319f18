/*
 * Takes URLs and HTTP headers apart and keeps a cookie string up to date between requests. The URL
 * functions share hostAndPort, which lowers the case and supplies a missing scheme or final slash.
 * For cookies, normalizeHeaderNames has to run before collectSetCookies wherever the server's
 * spelling may differ, as the header name is matched exactly; mergeCookies then joins the result
 * with the cookies already sent. Positions from find are 1-based and negative when nothing is
 * found.
 */
#include "web/fetch/header_text.h"

#include "text/numbers.h"
#include "web/fetch/extract_between.h"

namespace varnock {

namespace {

bool isAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

Text joinWith(const std::vector<Text>& parts, std::string_view separator) {
  Text joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += parts[i];
  }
  return joined;
}

// Host of the URL with its port still attached, as the host rules read it.
Text hostAndPort(std::string_view url) {
  Text lowered = asciiLower(url);
  // The added slash gives extractBetween an end marker when the URL stops after its host.
  if (right(lowered, 1) != "/") {
    lowered += "/";
  }
  Text scheme = "https://";
  if (left(lowered, 8) != "https://") {
    scheme = "http://";
    if (find(lowered, scheme) < 0) {
      lowered = scheme + lowered;
    }
  }
  return extractBetween(lowered, scheme, "/");
}

}  // namespace

Text asciiLower(std::string_view text) {
  Text lowered(text);
  for (std::size_t i = 0; i < lowered.size();) {
    // Steps by whole characters because the trail byte of a double-byte character may have the
    // value of an upper-case letter, and changing it would make another character.
    const std::size_t step = gbkCharLength(lowered, i);
    if (step == 1 && lowered[i] >= 'A' && lowered[i] <= 'Z') {
      lowered[i] = static_cast<char>(lowered[i] - 'A' + 'a');
    }
    i += step;
  }
  return lowered;
}

Text urlHost(std::string_view url) {
  const Text host = hostAndPort(url);
  const int colon = find(host, ":");
  return colon < 0 ? host : left(host, colon - 1);
}

int urlPort(std::string_view url) {
  const Text host = hostAndPort(url);
  const int colon = findLast(host, ":");
  if (colon < 0) {
    // Without a port in the URL the scheme decides; a URL with no scheme gets 80.
    return asciiLower(left(url, 5)) == "https" ? 443 : 80;
  }
  return toInt(mid(host, colon + 1, length(host)));
}

Text urlPath(std::string_view url) {
  const Text host = urlHost(url);
  // The host is looked for after the scheme: a host such as "h" or "tp" also occurs inside
  // "http://" and would otherwise turn the scheme's own slashes into the path.
  const int schemeEnd = find(url, "://");
  const int searchFrom = schemeEnd < 0 ? 1 : schemeEnd + 3;
  // urlHost returns lower case while url keeps its own, so the search has to ignore case.
  const int hostAt = find(url, host, searchFrom, true);
  const int slash = find(url, "/", hostAt < 0 ? searchFrom : hostAt);
  if (slash < 0) {
    return "/";
  }
  return mid(url, slash, length(url));
}

Text textAfterColon(std::string_view text) {
  const int colon = find(text, ":");
  if (colon < 0) {
    return {};
  }
  return trim(mid(text, colon + 1, length(text)));
}

Text textBefore(std::string_view text, std::string_view marker) {
  const int at = find(text, marker);
  if (at < 0) {
    return {};
  }
  return left(text, at - 1);
}

Text normalizeHeaderNames(std::string_view headers) {
  std::vector<Text> kept;
  for (Text& line : split(headers, "\r\n")) {
    const int colon = find(line, ":");
    if (colon < 0) {
      // Lines without a colon, such as the status line and blank lines, are dropped from the
      // result.
      continue;
    }
    // The name is ASCII in practice; a lead byte of a double-byte character is never a
    // letter, and neither "-" nor ":" can be a trail byte, so walking bytes is safe here.
    bool partStart = true;
    // colon is 1-based and i 0-based, so the loop stops just before the colon and leaves the value
    // untouched. "content-type" becomes "Content-Type"; capitals already inside a part stay.
    for (int i = 0; i < colon - 1; ++i) {
      unsigned char& c = reinterpret_cast<unsigned char&>(line[static_cast<std::size_t>(i)]);
      if (partStart && isAsciiLower(c)) {
        c = static_cast<unsigned char>(c - 'a' + 'A');
      }
      partStart = c == '-';
    }
    kept.push_back(std::move(line));
  }
  return joinWith(kept, "\r\n");
}

std::optional<Text> setCookieItem(std::string_view line) {
  if (textBefore(line, ": ") != "Set-Cookie") {
    return std::nullopt;
  }
  // Without attributes the item runs to the end of the line; otherwise "Set-Cookie: a=1; Path=/"
  // gives "a=1".
  if (find(line, ";") < 0) {
    return trim(replace(line, "Set-Cookie:", "", 1, -1, false));
  }
  return trim(extractBetween(line, "Set-Cookie:", ";"));
}

Text collectSetCookies(std::string_view responseHeaders) {
  Text cookies;
  for (const Text& line : split(responseHeaders, "\r\n")) {
    if (std::optional<Text> item = setCookieItem(line)) {
      cookies += *item;
      // Every item gets the separator, the last one too; withoutFinalCookieSeparator takes that
      // one off.
      cookies += "; ";
    }
  }
  return cookies;
}

Text withoutFinalCookieSeparator(std::string_view cookies) {
  if (right(cookies, 2) == "; ") {
    return left(cookies, length(cookies) - 2);
  }
  return Text(cookies);
}

Text cookieName(std::string_view item) {
  // An item without "=" is its own name; otherwise the first "=" ends it, so a value may contain
  // more of them.
  if (find(item, "=") < 0) {
    return trim(item);
  }
  return trim(textBefore(item, "="));
}

Text mergeCookies(std::string_view sent, std::string_view received) {
  // A text ending in ";" gets a space so that its last item splits off like the others.
  auto items = [](std::string_view cookies) {
    Text trimmed = trim(cookies);
    if (right(trimmed, 1) == ";") {
      trimmed += " ";
    }
    return split(trimmed, "; ");
  };
  // Received items go in first, so they win over sent ones of the same name: sent "a=1; b=2" with
  // received "a=9" gives "a=9; b=2".
  std::vector<Text> merged = items(received);
  for (Text& old : items(sent)) {
    const Text name = cookieName(old);
    bool known = false;
    for (const Text& item : merged) {
      if (cookieName(item) == name) {
        known = true;
        break;
      }
    }
    if (!known) {
      merged.push_back(std::move(old));
    }
  }
  std::vector<Text> live;
  for (Text& item : merged) {
    // Deleted items are dropped only after the merge, because until then a received "a=deleted"
    // has to keep the sent "a=1" from being added again.
    if (right(item, 8) != "=deleted") {
      live.push_back(std::move(item));
    }
  }
  return removeDuplicateItems(joinWith(live, "; "), "; ");
}

// The first of several equal parts stays and the order is kept. Whole parts are compared, so "a=1"
// and "a=2" both remain.
Text removeDuplicateItems(std::string_view text, std::string_view separator) {
  std::vector<Text> kept;
  for (Text& part : split(text, separator)) {
    bool seen = false;
    for (const Text& earlier : kept) {
      if (earlier == part) {
        seen = true;
        break;
      }
    }
    if (!seen) {
      kept.push_back(std::move(part));
    }
  }
  return joinWith(kept, separator);
}

}  // namespace varnock
