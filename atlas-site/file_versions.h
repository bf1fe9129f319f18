// The validators the site sends with an atlas file, and whether a request's If-Range still
// names the file as it is now (RFC 9110, section 13.1.5).
#pragma once

#include <ctime>
#include <string>

namespace varnock::atlassite {

// A strong entity tag for version `version` of atlas `id`: "\"16G101-3-v1\"" style.
std::string entityTag(int id, int version);

// The HTTP-date of a moment ("Mon, 01 Jan 2024 00:00:00 GMT").
std::string httpDate(std::time_t moment);

// Whether the Range of a request with this If-Range may be answered. An entity tag matches by
// strong comparison only (a weak one never does); a date matches only when it is exactly the
// file's Last-Modified and that date is strong, at least a second before the answer's Date.
bool ifRangeMatches(const std::string& ifRange, const std::string& etag, std::time_t lastModified,
                    std::time_t now);

}  // namespace varnock::atlassite
