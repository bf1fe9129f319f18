/*
 * Formats an atlas file's validators and compares an If-Range header with them as plain text, so a
 * date must match character for character.
 */
#include "atlas-site/file_versions.h"

namespace varnock::atlassite {

std::string entityTag(int id, int version) {
  // The quotes belong to the tag: ifRangeMatches tells tags from dates by them.
  return "\"atlas-" + std::to_string(id) + "-v" + std::to_string(version) + "\"";
}

std::string httpDate(std::time_t moment) {
  std::tm parts{};
  gmtime_r(&moment, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

bool ifRangeMatches(const std::string& ifRange, const std::string& etag, std::time_t lastModified,
                    std::time_t now) {
  if (ifRange.rfind("W/", 0) == 0) return false;
  if (!ifRange.empty() && ifRange.front() == '"') return ifRange == etag;
  return ifRange == httpDate(lastModified) && lastModified + 1 <= now;
}

}  // namespace varnock::atlassite
