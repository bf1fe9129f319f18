// What the program reads from its own web service: resource paths, the plain request used for
// the online count and the supporters list, the online-count label text and the home-page
// fields.
#pragma once

#include <string_view>

#include "text/text.h"
#include "web/fetch/inet_exchange.h"

namespace varnock {

inline constexpr const char* kHomePagePath = "/";
inline constexpr const char* kOnlineCountPath = "/test/online.asp";
inline constexpr const char* kSupportersListPath = "/test/mx.txt";
inline constexpr const char* kMusicPath = "/test/1.MP3";

inline constexpr const char* kPlainRequestAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// One HTTP/1.0 GET with "Accept: */*", direct, always from the network and kept out of the
// cache; redirects are left to the platform.
[[nodiscard]] InetExchange plainRequestExchange(std::string_view url);

// "当" + the text between the first "当" and the next "线" of the page + "线".
[[nodiscard]] Text onlineCountLabelText(std::string_view pageText);

struct HomePageFields {
  Text updateUrl;      // between two "！"
  Text updateNotes;    // between two "￥"
  Text latestVersion;  // between two "#", read as a number by the caller
  Text noticeLine;     // between two "*"
};

// Each field is taken separately from the start of the whole page; a missing one is empty.
[[nodiscard]] HomePageFields homePageFields(std::string_view pageText);

// Whether an address read from the service may be opened or fetched: it starts with "http://"
// or "https://", case ignored. Anything else (file:, a drive or UNC path, javascript:, empty)
// would let whoever controls the answer start a local program through the shell.
[[nodiscard]] bool isWebAddress(std::string_view address);

}  // namespace varnock
