// What the atlas downloader window reads out of the atlas site's pages, and the texts it shows.
// Portable: the window (atlas_downloader_window.cpp) does the requests and the showing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace varnock::atlas {

// The search page for a text. The site reads its query as UTF-8, as a WordPress "?s=" search of
// a Chinese site does, so the text goes out as UTF-8 with every byte but the unreserved ASCII
// ones (letters, digits, "-", ".", "_", "~") percent-escaped: "平屋面" is
// %E5%B9%B3%E5%B1%8B%E9%9D%A2 and "16G101" stays as it is. Nothing is left for the HTTP client to
// escape its own way.
[[nodiscard]] Text searchUrl(std::string_view siteBaseUrl, std::string_view searchText);

// The site's own sentence on a search without results is in the page.
[[nodiscard]] bool saysNoResult(std::string_view page);
[[nodiscard]] Text noResultMessage(std::string_view searchText);

// One row of the results list, in column order.
struct ResultRow {
  Text number;  // 1-based, decimal
  Text name;    // the highlighted part of the title and the rest of it
  Text size;
  Text date;
  Text link;  // the detail page
};
// The rows of a results page; nothing when the result pattern cannot be applied.
[[nodiscard]] std::optional<std::vector<ResultRow>> resultRows(const Text& page);

// The intermediate page's address in a detail page, and the file's link in the intermediate
// page (already converted to GBK); empty when the markers are missing.
[[nodiscard]] Text intermediatePageUrl(std::string_view detailPage);
[[nodiscard]] Text downloadLink(std::string_view intermediatePage);

// Where a link is saved: the atlas folder and the link's safe file name; empty when the link
// gives no usable name.
[[nodiscard]] Text atlasTarget(std::string_view programFolder, std::string_view link);

// An atlas being downloaded is kept under its target's name followed by kPartialSuffix, which
// the toolbar's atlas page does not list, is resumed from there, and takes the target's name
// once complete.
inline constexpr std::string_view kPartialSuffix = ".part";
[[nodiscard]] Text partialTarget(std::string_view target);

// The progress shown beside the bar: "57%", or with no announced length the bytes received
// ("350K", "12.5M").
[[nodiscard]] Text percentText(int position);
[[nodiscard]] Text receivedText(std::int64_t bytes);

}  // namespace varnock::atlas
