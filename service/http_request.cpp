/*
 * Finds header lines by scanning the parsed fields in order, comparing names without regard to
 * ASCII case.
 */
#include "service/http_request.h"

#include <algorithm>

namespace varnock::service {

bool sameFieldName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads b as far as a reaches.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) ==
                  (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
         });
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(fields.begin(), fields.end(),
                    [name](const auto& f) { return sameFieldName(f.first, name); }));
}

std::string_view HttpRequest::header(std::string_view name, std::size_t i) const {
  for (const auto& [fieldName, value] : fields) {
    // i counts down only on a matching name: with i = 1 the second match is returned.
    if (sameFieldName(fieldName, name) && i-- == 0) {
      return value;
    }
  }
  // A line with an empty value also gives an empty view; headerCount tells the two apart.
  return {};
}

}  // namespace varnock::service
