/*
 * Builds the plain GET exchange and cuts values out of page text by searching for marker
 * characters. Nothing here touches the network: callers run the exchange elsewhere and pass the
 * page text in.
 */
#include "web/fetch/service_protocol.h"

#include "web/fetch/extract_between.h"
#include "web/fetch/header_text.h"

namespace varnock {

namespace {

// GBK markers, spelt as bytes so that the library does not depend on the compiler's
// execution character set.
constexpr std::string_view kOnlineStart = "\xB5\xB1";      // 当
constexpr std::string_view kOnlineEnd = "\xCF\xDF";        // 线
constexpr std::string_view kUpdateUrlMark = "\xA3\xA1";    // ！ (full-width exclamation mark)
constexpr std::string_view kUpdateNotesMark = "\xA3\xA4";  // ￥ (full-width yen sign)

}  // namespace

InetExchange plainRequestExchange(std::string_view url) {
  InetExchange exchange;
  exchange.agent = kPlainRequestAgent;
  exchange.accessType = kAccessDirect;
  exchange.host = urlHost(url);
  exchange.port = urlPort(url);
  exchange.verb = "GET";
  exchange.path = urlPath(url);
  exchange.httpVersion = "HTTP/1.0";
  exchange.flags = kInternetFlagReload | kInternetFlagNoCacheWrite | kInternetFlagPragmaNoCache;
  if (asciiLower(left(url, 8)) == "https://") {
    exchange.flags |= kInternetFlagSecure;
  }
  exchange.headers = "Accept: */*";
  return exchange;
}

Text onlineCountLabelText(std::string_view pageText) {
  // extractBetween leaves the markers out, so both are put back around the text.
  return concat({kOnlineStart, extractBetween(pageText, kOnlineStart, kOnlineEnd), kOnlineEnd});
}

HomePageFields homePageFields(std::string_view pageText) {
  HomePageFields fields;
  // The same mark opens and closes a field, so "#12#" gives "12"; each search covers the whole
  // page, so the order of the fields does not matter.
  fields.updateUrl = extractBetween(pageText, kUpdateUrlMark, kUpdateUrlMark);
  fields.updateNotes = extractBetween(pageText, kUpdateNotesMark, kUpdateNotesMark);
  fields.latestVersion = extractBetween(pageText, "#", "#");
  fields.noticeLine = extractBetween(pageText, "*", "*");
  return fields;
}

bool isWebAddress(std::string_view address) {
  // Eight characters cover the longer prefix, and rfind from position 0 can match only at the
  // start.
  const Text lower = asciiLower(address.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace varnock
