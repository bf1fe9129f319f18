// One request as the parser read it. Every view points into the bytes of its connection and
// holds while the request is answered.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace varnock::service {

struct HttpRequest {
  std::string_view peer;
  std::string_view method;
  std::string_view target;
  int version = 11;  // 10 or 11
  bool keepAlive = false;
  // Every header line, in order: name and value (without the blanks around it).
  std::vector<std::pair<std::string_view, std::string_view>> fields;

  // How many lines are named name (in any case), and the value of the i-th; empty when none.
  [[nodiscard]] std::size_t headerCount(std::string_view name) const;
  [[nodiscard]] std::string_view header(std::string_view name, std::size_t i = 0) const;
  // The target up to its query.
  [[nodiscard]] std::string_view path() const { return target.substr(0, target.find('?')); }
};

[[nodiscard]] bool sameFieldName(std::string_view a, std::string_view b);

}  // namespace varnock::service
