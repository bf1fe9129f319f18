// Properties of the URL, header, cookie and marker functions on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/fetch/extract_between.h"
#include "web/fetch/header_text.h"
#include "web/fetch/page_request.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnock;
  if (size < 2) return 0;
  const std::size_t cut = data[0] % (size - 1);
  const std::string a(reinterpret_cast<const char*>(data) + 1, cut);
  const std::string b(reinterpret_cast<const char*>(data) + 1 + cut, size - 1 - cut);

  const Text between = extractBetween(b, a, a);
  check(between.size() <= b.size());
  check(b.find(between) != std::string::npos);

  (void)urlHost(b);
  (void)urlPort(b);
  const Text path = urlPath(b);
  check(!path.empty() && path[0] == '/');

  const Text normalized = normalizeHeaderNames(b);
  check(normalizeHeaderNames(normalized) == normalized);
  for (const Text& line : split(normalized, "\r\n")) {
    check(line.find(':') != std::string::npos);
  }

  // No item repeats and none was deleted by the server. (The result may end with "; ",
  // so dropping repeats once more is not a no-op: splitting drops a trailing empty item.)
  const Text merged = mergeCookies(a, b);
  const std::vector<Text> items = split(merged, "; ");
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      check(items[i] != items[j]);
    }
    check(items[i].size() < 8 || items[i].compare(items[i].size() - 8, 8, "=deleted") != 0);
  }
  (void)collectSetCookies(b);
  (void)agentForHeaders(b);
  (void)completeRequestHeaders(b, a, data[0] % 3);
  return 0;
}
