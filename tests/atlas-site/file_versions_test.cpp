// The demo site's validators and its If-Range check, which decide whether a resume gets the
// rest of the file or the whole of a newer one.
#include "atlas-site/file_versions.h"

#include <gtest/gtest.h>

namespace varnock::atlassite {
namespace {

TEST(AtlasSiteFileVersions, ValidatorsAreAStrongTagAndAnImfDate) {
  EXPECT_EQ(entityTag(2, 0), "\"atlas-2-v0\"");
  EXPECT_NE(entityTag(2, 1), entityTag(2, 0));
  EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(AtlasSiteFileVersions, IfRangeHoldsOnlyForTheSameFile) {
  const std::time_t modified = 1700000000;  // Tue, 14 Nov 2023 22:13:20 GMT
  const std::string etag = entityTag(2, 0);
  struct Case {
    const char* why;
    std::string ifRange;
    std::time_t now;
    bool range;
  } cases[] = {
      {"the same strong tag", etag, modified + 60, true},
      {"the same tag, however new the file", etag, modified, true},
      {"a weak tag never matches", "W/" + etag, modified + 60, false},
      {"the tag of another version", entityTag(2, 1), modified + 60, false},
      {"the tag of another atlas", entityTag(3, 0), modified + 60, false},
      {"tags compare with case", "\"ATLAS-2-V0\"", modified + 60, false},
      {"a tag without its closing quote", "\"atlas-2-v0", modified + 60, false},
      {"a tag without quotes", "atlas-2-v0", modified + 60, false},
      {"Last-Modified, a second old", httpDate(modified), modified + 1, true},
      {"Last-Modified, an hour old", httpDate(modified), modified + 3600, true},
      // Within its own second the file may have changed again under the same date.
      {"Last-Modified, not yet a second old", httpDate(modified), modified, false},
      {"a date before Last-Modified", httpDate(modified - 1), modified + 60, false},
      {"a date after Last-Modified", httpDate(modified + 1), modified + 60, false},
      {"the same moment in another form", "Tuesday, 14-Nov-23 22:13:20 GMT", modified + 60, false},
      {"nothing", "", modified + 60, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ifRangeMatches(c.ifRange, etag, modified, c.now), c.range)
        << c.why << ": " << c.ifRange;
  }
}

}  // namespace
}  // namespace varnock::atlassite
