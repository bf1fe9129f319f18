// Range requests of the music: which answer each header gets, that partial answers hold the
// file's bytes where they belong, and that no answer's body is larger than the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "service/content_service.h"
#include "tests/service/http_get.h"

namespace varnock::service {
namespace {

// The positions and totals written in the cases belong to this size: the last byte is 999999 and a
// suffix of 10 starts at 999990. Change them together.
constexpr std::size_t kFileBytes = 1000000;

// The parts of a multipart/byteranges body: each part's Content-Range and bytes.
std::vector<std::pair<std::string, std::string>> multipartParts(const std::string& head,
                                                                const std::string& body) {
  const std::string marker = "boundary=";
  const std::size_t at = head.find(marker);
  // The CRLF before a delimiter belongs to the delimiter, so it is put in front here and stays out
  // of the part's bytes. The head must hold "boundary=", and the boundary is taken to run to the
  // end of that header line.
  const std::string boundary =
      "\r\n--" + head.substr(at + marker.size(), head.find("\r\n", at) - at - marker.size());
  std::vector<std::pair<std::string, std::string>> parts;
  // A part is what lies between two delimiters. The closing delimiter starts with the same text,
  // so it ends the last part; the search after it finds nothing and the loop stops. A first
  // delimiter without a CRLF before it would not be found.
  for (std::size_t start = body.find(boundary); start != std::string::npos;) {
    const std::size_t headEnd = body.find("\r\n\r\n", start);
    const std::size_t next = body.find(boundary, start + boundary.size());
    if (headEnd == std::string::npos || next == std::string::npos) {
      break;
    }
    const std::string partHead = body.substr(start, headEnd - start);
    const std::size_t range = partHead.find("Content-Range: ");
    // "Content-Range: " is 15 characters long. The rest of the part's head is taken as the value,
    // so Content-Range has to be its last header. The 4 skips the blank line's CRLF CRLF before
    // the data.
    parts.emplace_back(partHead.substr(range + 15), body.substr(headEnd + 4, next - headEnd - 4));
    start = next;
  }
  return parts;
}

TEST(RangeAnswers, HonourOneOrAFewRangesAndNeverSendMoreThanTheFile) {
  // The process id keeps test runs that share a temporary folder apart.
  const std::string folder = ::testing::TempDir() + "varnock-ranges-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/test");
  std::string music(kFileBytes, '\0');
  for (std::size_t i = 0; i < music.size(); ++i) {
    // i * 13 alone repeats every 256 bytes, so a range read 256 bytes off could look right. The
    // slow term i / 241 breaks that: byte 0 is 0, but byte 256 is 3328 + 1, which is 1 in a byte.
    music[i] = static_cast<char>(i * 13 + i / 241);
  }
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // first request.
  std::ofstream(folder + "/test/1.MP3", std::ios::binary) << music;
  ServiceOptions options;
  options.contentFolder = folder;
  ContentService service(options, [](const std::string&) {});

  // With the loop this makes 2701 ranges, each the whole file. Honoured as asked, they would need
  // a body of about 2.7 GB.
  std::string overlapping = "bytes=0-";
  for (int i = 0; i < 2700; ++i) {
    overlapping += ",0-";
  }
  struct Case {
    const char* name;
    std::string headers;  // header lines of the GET
    int status;
    // The parts expected, as Content-Range values: one for a single range (in the head),
    // several for multipart; none for a whole or refused answer.
    std::vector<std::string> ranges;
    // Last and with a default, so only the HEAD case has to name it.
    std::string method = "GET";
  } cases[] = {
      {"no Range", "", 200, {}},
      {"one range", "Range: bytes=0-99\r\n", 206, {"bytes 0-99/1000000"}},
      {"from a place to the end", "Range: bytes=999990-\r\n", 206, {"bytes 999990-999999/1000000"}},
      {"the last bytes", "Range: bytes=-10\r\n", 206, {"bytes 999990-999999/1000000"}},
      {"a suffix longer than the file",
       "Range: bytes=-5000000\r\n",
       206,
       {"bytes 0-999999/1000000"}},
      {"a range running past the end",
       "Range: bytes=999999-2000000\r\n",
       206,
       {"bytes 999999-999999/1000000"}},
      {"the unit in capitals, blanks in the list",
       "Range: BYTES=0-0 ,  10-19\r\n",
       206,
       {"bytes 0-0/1000000", "bytes 10-19/1000000"}},
      {"a few ranges apart, in the order asked",
       "Range: bytes=500-599,0-9,900000-900009\r\n",
       206,
       {"bytes 500-599/1000000", "bytes 0-9/1000000", "bytes 900000-900009/1000000"}},
      {"adjacent ranges",
       "Range: bytes=0-9,10-19\r\n",
       206,
       {"bytes 0-9/1000000", "bytes 10-19/1000000"}},
      {"a range past the end beside one inside",
       "Range: bytes=2000000-,0-9\r\n",
       206,
       {"bytes 0-9/1000000"}},
      {"overlapping ranges", "Range: bytes=0-99,50-149\r\n", 200, {}},
      {"the same range twice", "Range: bytes=0-9,0-9\r\n", 200, {}},
      {"thousands of overlapping ranges", "Range: " + overlapping + "\r\n", 200, {}},
      {"more ranges than are honoured", "Range: bytes=0-0,2-2,4-4,6-6,8-8\r\n", 200, {}},
      {"parts that with their heads outgrow the file",
       "Range: bytes=0-333332,333333-666665,666666-\r\n",
       200,
       {}},
      {"every range past the end", "Range: bytes=1000000-,2000000-2000001\r\n", 416, {}},
      {"an empty suffix", "Range: bytes=-0\r\n", 416, {}},
      {"a last position before the first", "Range: bytes=10-5\r\n", 200, {}},
      {"a range that is no number", "Range: bytes=a-b\r\n", 200, {}},
      {"a unit that is not bytes", "Range: items=0-1\r\n", 200, {}},
      {"only commas", "Range: bytes=,,\r\n", 200, {}},
      {"an If-Range the service cannot match", "Range: bytes=0-9\r\nIf-Range: \"x\"\r\n", 200, {}},
      {"a Range on HEAD", "Range: bytes=0-9\r\n", 200, {}, "HEAD"},
  };
  for (const Case& c : cases) {
    // The request is answered straight from bytes, so no port or thread is needed.
    const std::string bytes = service.answerBytes(
        c.method + " /test/1.MP3 HTTP/1.1\r\nHost: varnock\r\n" + c.headers + "\r\n", "127.0.0.1");
    const testing::HttpReply reply = testing::parseReply(bytes);
    EXPECT_EQ(reply.status, c.status) << c.name;
    // The three ranges that cover the file hold 333333 + 333333 + 333334 = 1000000 bytes, so the
    // part heads alone would push a multipart body over this limit. That case expects the whole
    // file instead.
    EXPECT_LE(reply.body.size(), kFileBytes) << c.name;
    // Asked of refused and whole answers too, not just of partial ones.
    EXPECT_NE(reply.head.find("Accept-Ranges: bytes\r\n"), std::string::npos) << c.name;
    if (c.status == 200) {
      // HEAD sends no body, yet the next check wants the length that a GET would have.
      EXPECT_EQ(reply.body, c.method == "HEAD" ? "" : music) << c.name;
      EXPECT_NE(reply.head.find("Content-Length: 1000000\r\n"), std::string::npos) << c.name;
    } else if (c.status == 416) {
      // A refused range names no positions, only the file's size after the star.
      EXPECT_NE(reply.head.find("Content-Range: bytes */1000000\r\n"), std::string::npos) << c.name;
    }
    // Each part holds the bytes its Content-Range names.
    std::vector<std::pair<std::string, std::string>> parts;
    // A single range has its Content-Range in the answer's own head and the plain bytes as the
    // body. It is put into the same form as a multipart part, so the loop below checks both.
    if (c.ranges.size() == 1) {
      const std::size_t at = reply.head.find("Content-Range: ");
      ASSERT_NE(at, std::string::npos) << c.name;
      parts.emplace_back(reply.head.substr(at + 15, reply.head.find("\r\n", at) - at - 15),
                         reply.body);
    } else if (c.ranges.size() > 1) {
      EXPECT_NE(reply.head.find("Content-Type: multipart/byteranges; boundary="), std::string::npos)
          << c.name;
      parts = multipartParts(reply.head, reply.body);
    }
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(parts.size(), c.ranges.size()) << c.name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].first, c.ranges[i]) << c.name;
      // Skips the 6 characters of "bytes "; the number ends at the dash, so "bytes
      // 500-599/1000000" gives 500.
      const std::size_t first = std::stoul(parts[i].first.substr(6));
      // Compares only as many bytes as the part holds, so a part cut short would pass here; the
      // size check below catches it.
      EXPECT_EQ(parts[i].second, music.substr(first, parts[i].second.size())) << c.name;
      // Starts after the dash and ends at the slash, so the same value gives 599 and a size of 599
      // - 500 + 1 = 100.
      const std::size_t last = std::stoul(parts[i].first.substr(parts[i].first.find('-') + 1));
      EXPECT_EQ(parts[i].second.size(), last - first + 1) << c.name;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnock::service
