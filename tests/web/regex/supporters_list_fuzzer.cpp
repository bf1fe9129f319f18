// The program's patterns over pages a server may send: the supporters pattern over the
// supporters list (multi-line off, as the list is read) and the atlas results pattern over a
// search page, chosen by the first byte. The search must end within the engine's work bound
// (the fuzzer's time limit catches one that does not), and every group must be cut from the
// page exactly where its position says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/web/regex/regex_pages.h"
#include "web/regex/regex_matcher.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  namespace pages = varnock::regex::testing;
  const bool atlas = (data[0] & 1) != 0;
  const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
  varnock::RegexMatcher matcher;
  const bool searched = atlas ? matcher.search(pages::kAtlasPattern, page, false, true, true, true)
                              : matcher.search(pages::kSupportersPattern, page, false, false);
  if (!searched) {
    check(matcher.matchCount() == 0);
    return 0;
  }
  const int groups = 6;  // both patterns have six fields
  for (int n = 1; n <= matcher.matchCount(); ++n) {
    int position = -1;
    const std::string record = matcher.matchText(n, &position);
    check(position >= 0 && page.compare(position, record.size(), record) == 0);
    check(matcher.groupCount() == groups);
    for (int g = 1; g <= groups; ++g) {
      const std::string field = matcher.groupText(n, g, &position);
      check(position >= 0 && page.compare(position, field.size(), field) == 0);
    }
  }
  return 0;
}
