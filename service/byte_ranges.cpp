#include "service/byte_ranges.h"

#include <algorithm>
#include <optional>

namespace varnock::service {

namespace {

// A range as written: "first-last", "first-" or "-suffix".
struct RangeSpec {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> last;  // the suffix length when first is absent
};

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool sameLetters(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// Digits only, and few enough that no sum of them overflows.
std::optional<std::uint64_t> number(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<RangeSpec> rangeSpec(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  RangeSpec asked;
  const std::string_view before = text.substr(0, dash);
  const std::string_view after = text.substr(dash + 1);
  if (!before.empty()) {
    asked.first = number(before);
    if (!asked.first) {
      return std::nullopt;
    }
  }
  if (!after.empty()) {
    asked.last = number(after);
    if (!asked.last) {
      return std::nullopt;
    }
  }
  // "-" alone, and a last position before the first, make the whole header invalid.
  if ((!asked.first && !asked.last) || (asked.first && asked.last && *asked.last < *asked.first)) {
    return std::nullopt;
  }
  return asked;
}

// The part of the file a range asks for; nothing when it lies past the end.
std::optional<ByteRange> within(const RangeSpec& asked, std::uint64_t fileSize) {
  if (fileSize == 0) {
    return std::nullopt;
  }
  if (!asked.first) {
    if (*asked.last == 0) {
      return std::nullopt;
    }
    return ByteRange{fileSize - std::min(*asked.last, fileSize), fileSize - 1};
  }
  if (*asked.first >= fileSize) {
    return std::nullopt;
  }
  return ByteRange{*asked.first, asked.last ? std::min(*asked.last, fileSize - 1) : fileSize - 1};
}

bool overlap(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first <= ranges[i - 1].last) {
      return true;
    }
  }
  return false;
}

}  // namespace

RangeDecision decideRanges(std::string_view header, std::uint64_t fileSize,
                           const MultipartLayout& layout) {
  RangeDecision whole;
  const std::size_t equals = header.find('=');
  if (equals == std::string_view::npos ||
      !sameLetters(trimmed(header.substr(0, equals)), "bytes")) {
    return whole;
  }
  std::vector<ByteRange> ranges;
  std::string_view rest = header.substr(equals + 1);
  std::size_t elements = 0;
  bool anyRange = false;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view element = trimmed(rest.substr(0, comma));
    // Empty list elements are allowed and ignored, but count against the bound all the same,
    // so that a header of commas costs no more than one of ranges.
    if (++elements > 2 * kMaxRanges) {
      return whole;
    }
    if (!element.empty()) {
      const std::optional<RangeSpec> asked = rangeSpec(element);
      if (!asked) {
        return whole;
      }
      anyRange = true;
      if (const std::optional<ByteRange> range = within(*asked, fileSize)) {
        if (ranges.size() == kMaxRanges) {
          return whole;
        }
        ranges.push_back(*range);
      }
    }
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  if (ranges.empty()) {
    // Only commas is no range at all; ranges that all lie past the end cannot be served.
    return anyRange ? RangeDecision{RangeAnswer::kUnsatisfiable, {}} : whole;
  }
  if (ranges.size() > 1) {
    if (overlap(ranges)) {
      return whole;
    }
    std::uint64_t bodySize = multipartEnd(layout).size();
    for (const ByteRange& range : ranges) {
      bodySize += partHead(range, fileSize, layout).size() + range.length();
    }
    if (bodySize > fileSize) {
      return whole;
    }
  }
  return RangeDecision{RangeAnswer::kPartial, std::move(ranges)};
}

std::string contentRange(const ByteRange& range, std::uint64_t fileSize) {
  return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
         std::to_string(fileSize);
}

std::string partHead(const ByteRange& range, std::uint64_t fileSize,
                     const MultipartLayout& layout) {
  std::string head = "\r\n--";
  head.append(layout.boundary).append("\r\nContent-Type: ").append(layout.contentType);
  head.append("\r\nContent-Range: ").append(contentRange(range, fileSize)).append("\r\n\r\n");
  return head;
}

std::string multipartEnd(const MultipartLayout& layout) {
  return std::string("\r\n--").append(layout.boundary).append("--\r\n");
}

}  // namespace varnock::service
