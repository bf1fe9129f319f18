// Which bytes of a file a GET with a Range header is answered with. One range, or a few that do
// not overlap, are honoured; anything else gets the whole file, or 416 when no range falls
// inside it. A partial answer's body is never larger than the file, so no request can make the
// service send more than the file and a head.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::service {

// The most ranges one request is answered with; more gets the whole file.
inline constexpr std::size_t kMaxRanges = 4;

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  [[nodiscard]] std::uint64_t length() const { return last - first + 1; }
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class RangeAnswer {
  kWhole,          // 200: no usable Range header, too many ranges, overlaps, parts too large
  kPartial,        // 206: the ranges, in the order asked
  kUnsatisfiable,  // 416: a valid header whose every range lies past the end
};

struct RangeDecision {
  RangeAnswer answer = RangeAnswer::kWhole;
  std::vector<ByteRange> ranges;
};

// The parts of a multipart/byteranges answer: each part's head names the file's content type
// and the part's Content-Range.
struct MultipartLayout {
  std::string_view contentType;
  std::string_view boundary;
};

// header is the Range field's value (empty when there is none) for a file of fileSize bytes.
// Several ranges are kept only when their multipart body, in layout, is no larger than the file.
[[nodiscard]] RangeDecision decideRanges(std::string_view header, std::uint64_t fileSize,
                                         const MultipartLayout& layout);

// "bytes first-last/size"
[[nodiscard]] std::string contentRange(const ByteRange& range, std::uint64_t fileSize);

// What comes before a part's bytes in a multipart body, and after the last part.
[[nodiscard]] std::string partHead(const ByteRange& range, std::uint64_t fileSize,
                                   const MultipartLayout& layout);
[[nodiscard]] std::string multipartEnd(const MultipartLayout& layout);

}  // namespace varnock::service
