// The demo atlas site's content: a few sample atlases, the pages that list and link them, and
// the bytes of their files (generated, the same on every start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnock::atlassite {

struct Atlas {
  int id = 0;
  std::string name;      // UTF-8, shown in the results
  std::string linkName;  // the file name at the end of the download link, UTF-8
  std::string dataFile;  // the file under the data folder that holds its bytes
  std::int64_t size = 0;
  std::string date;
  // Empty, or a mode of the site's /faults/ paths that the download link goes through: demo
  // rows whose download fails, to see (and test) what the program makes of it.
  std::string fault;
};

// The sample atlases; the largest one has largeBytes bytes.
std::vector<Atlas> sampleAtlases(std::int64_t largeBytes);

// Writes each atlas's data file unless it already holds the right bytes count; false on failure.
bool generateDataFiles(const std::vector<Atlas>& atlases, const std::string& dataFolder);

// The byte at `offset` of atlas `id`'s file is a function of both, so any range can be checked.
void fillAtlasBytes(int id, std::int64_t offset, char* out, std::size_t count);

// Pages. `base` is "http://host:port" as the client addressed the site.
std::string searchPage(const std::vector<Atlas>& atlases, const std::string& term,
                       const std::string& base);
std::string detailPage(const Atlas& atlas, const std::string& base);
std::string downloadPage(const Atlas& atlas, const std::string& base);
std::string homePage();

// "12.5 MB", "300 KB": the size as the site writes it.
std::string sizeText(std::int64_t bytes);

}  // namespace varnock::atlassite
