// The demo site's pages, converted to GBK as the program reads them, give the window what it
// looks for: result rows through the result pattern, the no-result sentence, the two links.
#include <gtest/gtest.h>

#include "atlas-site/atlas_catalog.h"
#include "text/codepage.h"
#include "web/atlas/atlas_pages.h"

namespace varnock {
namespace {

const char kBase[] = "http://127.0.0.1:9";

TEST(AtlasSitePages, SearchResultsAreRowsOfTheWindow) {
  const auto atlases = atlassite::sampleAtlases(64 * 1024 * 1024);
  const auto rows = atlas::resultRows(utf8ToGbk(atlassite::searchPage(atlases, "16g101", kBase)));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "16G101-1 混凝土结构施工图平面整体表示方法制图规则和构造详图");
  EXPECT_EQ((*rows)[2].size, "64.0 MB");
  EXPECT_EQ((*rows)[2].date, "2016-09-01");
  EXPECT_EQ((*rows)[2].link, "http://127.0.0.1:9/atlas/3.html");

  // A keyword inside the name: nothing highlighted, the whole name in the title's rest.
  const auto inside =
      atlas::resultRows(utf8ToGbk(atlassite::searchPage(atlases, gbkToUtf8("平屋面"), kBase)));
  ASSERT_EQ(inside->size(), 1u);
  EXPECT_EQ((*inside)[0].name, "12J201 平屋面建筑构造");

  const Text none = utf8ToGbk(atlassite::searchPage(atlases, gbkToUtf8("无此图集"), kBase));
  EXPECT_TRUE(atlas::saysNoResult(none));
  EXPECT_TRUE(atlas::resultRows(none)->empty());
  const Text tooShort = utf8ToGbk(atlassite::searchPage(atlases, "16", kBase));
  EXPECT_FALSE(atlas::saysNoResult(tooShort));
  EXPECT_TRUE(atlas::resultRows(tooShort)->empty());
}

TEST(AtlasSitePages, DetailAndDownloadPagesLeadToTheFile) {
  for (const auto& atlas : atlassite::sampleAtlases(64 * 1024 * 1024)) {
    SCOPED_TRACE(atlas.linkName);
    EXPECT_EQ(atlas::intermediatePageUrl(utf8ToGbk(atlassite::detailPage(atlas, kBase))),
              "http://127.0.0.1:9/down/" + std::to_string(atlas.id) + ".html");
    // The demo rows whose download fails go through the site's fault paths.
    const Text path = atlas.fault.empty() ? "/files/" : "/faults/" + atlas.fault + "/";
    EXPECT_EQ(atlas::downloadLink(utf8ToGbk(atlassite::downloadPage(atlas, kBase))),
              "http://127.0.0.1:9" + path + utf8ToGbk(atlas.linkName));
  }
}

TEST(AtlasSitePages, AtlasBytesDependOnlyOnAtlasAndOffset) {
  char whole[64];
  char part[16];
  atlassite::fillAtlasBytes(3, 0, whole, sizeof whole);
  atlassite::fillAtlasBytes(3, 37, part, sizeof part);
  EXPECT_EQ(std::string(whole + 37, 16), std::string(part, 16));
  EXPECT_EQ(std::string(whole, 9), "%PDF-1.4\n");
}

}  // namespace
}  // namespace varnock
