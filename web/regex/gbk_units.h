// A GBK text as the UTF-16 units the engine matches, one unit per character as the text
// functions count characters (a byte below 0x80 alone, any other byte with the byte after it),
// so that matches found in units can be cut out of the original bytes exactly. A character that
// does not decode to one unit becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "web/regex/regex.h"

namespace varnock::regex {

// The bits set in x, without the library call that targets lacking a population-count
// instruction get for __builtin_popcount.
inline std::uint32_t countBits(std::uint32_t x) {
#if defined(__POPCNT__)
  return static_cast<std::uint32_t>(__builtin_popcount(x));
#else
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
#endif
}

class GbkUnits {
 public:
  // Converts gbk (at most 4 GB), reusing the buffers of the conversion before.
  void convert(std::string_view gbk);

  std::u16string_view units() const { return {units_.data(), count_}; }

  // Where the character of unit i starts in the text; i == units().size() gives its length.
  std::uint32_t byteOffset(size_t i) const { return byteOffset(wide_.data(), marks_.data(), i); }

  // Turns spans of units into spans of bytes; spans that took no part stay as they are.
  void toByteOffsets(std::vector<Span>& spans) const;

  // For regex::Spare: the units the buffers hold, and forgetting the text (not the buffers).
  size_t capacity() const { return units_.size(); }
  void clear() { count_ = 0; }

 private:
  // Units per word of the index: a word's bits are counted with 32-bit arithmetic.
  static constexpr size_t kBlock = 32;

  void index(bool lastAlone);
  static std::uint32_t byteOffset(const std::uint32_t* wide, const std::uint32_t* marks, size_t i) {
    const size_t block = i / kBlock;
    const std::uint32_t before = wide[block] & ((std::uint32_t{1} << (i % kBlock)) - 1);
    return marks[block] + static_cast<std::uint32_t>(i % kBlock) + countBits(before);
  }

  std::vector<char16_t> units_;
  size_t count_ = 0;
  // Bit k of wide_[w]: the character of unit 32w + k is two bytes long. marks_[w]: where the
  // character of unit 32w starts.
  std::vector<std::uint32_t> wide_;
  std::vector<std::uint32_t> marks_;
};

// A converter borrowed for one search: the one the search before gave back (see regex_spare.h),
// or a new one.
class GbkUnitsLease {
 public:
  GbkUnitsLease();
  ~GbkUnitsLease();
  GbkUnitsLease(const GbkUnitsLease&) = delete;
  GbkUnitsLease& operator=(const GbkUnitsLease&) = delete;

  GbkUnits& operator*() { return units_; }
  GbkUnits* operator->() { return &units_; }

 private:
  GbkUnits units_;
};

}  // namespace varnock::regex
