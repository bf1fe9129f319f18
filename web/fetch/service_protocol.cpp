#include "web/fetch/service_protocol.h"

#include "web/fetch/extract_between.h"
#include "web/fetch/header_text.h"

namespace varnock {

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
  return "当" + extractBetween(pageText, "当", "线") + "线";
}

HomePageFields homePageFields(std::string_view pageText) {
  HomePageFields fields;
  fields.updateUrl = extractBetween(pageText, "！", "！");
  fields.updateNotes = extractBetween(pageText, "￥", "￥");
  fields.latestVersion = extractBetween(pageText, "#", "#");
  fields.noticeLine = extractBetween(pageText, "*", "*");
  return fields;
}

}  // namespace varnock
