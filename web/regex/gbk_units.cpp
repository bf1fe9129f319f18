#include "web/regex/gbk_units.h"

#include <algorithm>
#include <string>

#include "text/codepage_backend.h"
#include "text/codepage_table.h"
#include "web/regex/regex_spare.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnock::regex {
namespace {

// What a character that does not decode to one unit becomes: it still is one character, so
// "." takes it whole and nothing can match inside it.
constexpr char16_t kUndecodable = 0xFFFD;

// Buffers of up to this many units stay for the next conversion; pages the program reads are
// far smaller.
constexpr size_t kKeptUnits = size_t{4} << 20;

// A last byte of 0x80 or above stands alone: what it decodes to by itself.
char16_t lastByteUnit(unsigned char b) {
  const char byte = static_cast<char>(b);
  std::u16string unit;
  if (!codepage_backend::decodeStrict(codepage_backend::kGbk, std::string_view(&byte, 1), unit) ||
      unit.size() != 1)
    return kUndecodable;
  return unit[0];
}

}  // namespace

namespace {

// Copies the bytes from p up to the first of 0x80 or above (or end) as units of the same value;
// gives where it stopped. Kept apart from the loop over two-byte characters, which in the 32-bit
// build then keeps its pointers in registers.
[[gnu::noinline]] const unsigned char* copyAscii(const unsigned char* p, const unsigned char* end,
                                                 char16_t*& out) {
  char16_t* o = out;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (high != 0) {
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
      out = o + ascii;
      return p + ascii;
    }
    o += 16;
    p += 16;
  }
#endif
  while (p < end && *p < 0x80) *o++ = *p++;
  out = o;
  return p;
}

}  // namespace

void GbkUnits::convert(std::string_view gbk) {
  const size_t size = gbk.size();
  // At most one unit per byte, and whole blocks for the index.
  const size_t blocks = size / kBlock + 1;
  if (units_.size() < blocks * kBlock) units_.resize(blocks * kBlock);
  if (wide_.size() < blocks) {
    wide_.resize(blocks);
    marks_.resize(blocks);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const unsigned char* const end = p + size;
  char16_t* out = units_.data();
  bool lastAlone = false;
  while (p < end) {
    p = copyAscii(p, end, out);
    if (p == end) break;
    // A run of characters of two bytes: a byte of 0x80 or above and the byte after it.
    GbkPairTable& table = GbkPairTable::get();
    const unsigned char* const last = end - 1;
    char16_t* o = out;
    while (p < last && *p >= 0x80) {
      const char16_t unit = table.unit(p[0], p[1]);
      // A two-byte character never stands for an ASCII one.
      *o++ = unit >= 0x80 ? unit : kUndecodable;
      p += 2;
    }
    if (p == last && *p >= 0x80) {
      *o++ = lastByteUnit(*p++);
      lastAlone = true;
    }
    out = o;
  }
  count_ = static_cast<size_t>(out - units_.data());
  index(lastAlone);
}

// Every unit of 0x80 or above comes from a character of two bytes, but for a last byte alone.
void GbkUnits::index(bool lastAlone) {
  const size_t blocks = count_ / kBlock + 1;
  char16_t* units = units_.data();
  std::fill(units + count_, units + blocks * kBlock, u'\0');
  for (size_t w = 0; w < blocks; ++w) {
    const char16_t* block = units + w * kBlock;
    std::uint32_t wide = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), zero = _mm_setzero_si128();
    for (size_t k = 0; k < kBlock; k += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k + 8));
      const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
      const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
      const unsigned ascii =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB)));
      wide |= (~ascii & 0xFFFFu) << k;
    }
#else
    for (size_t k = 0; k < kBlock; ++k)
      if (block[k] >= 0x80) wide |= std::uint32_t{1} << k;
#endif
    wide_[w] = wide;
  }
  if (lastAlone) wide_[(count_ - 1) / kBlock] &= ~(std::uint32_t{1} << ((count_ - 1) % kBlock));
  std::uint32_t offset = 0;
  for (size_t w = 0; w < blocks; ++w) {
    marks_[w] = offset;
    offset += static_cast<std::uint32_t>(kBlock) + countBits(wide_[w]);
  }
}

void GbkUnits::toByteOffsets(std::vector<Span>& spans) const {
  // The index read through locals: stores into the spans cannot move it.
  const std::uint32_t* wide = wide_.data();
  const std::uint32_t* marks = marks_.data();
  for (Span& s : spans) {
    if (!s.matched()) continue;
    s.start = byteOffset(wide, marks, static_cast<size_t>(s.start));
    s.end = byteOffset(wide, marks, static_cast<size_t>(s.end));
  }
}

GbkUnitsLease::GbkUnitsLease() : units_(Spare<GbkUnits>::take()) {}

GbkUnitsLease::~GbkUnitsLease() { Spare<GbkUnits>::give(std::move(units_), kKeptUnits); }

}  // namespace varnock::regex
