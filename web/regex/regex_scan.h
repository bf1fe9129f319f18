// Fast scans and comparisons over UTF-16 text: eight units at a time where the target has SSE2
// (x86-64 always does, and the 32-bit build asks for it), else four units per 64-bit word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnock::regex {

namespace detail {
inline std::uint64_t broadcast(char16_t c) { return 0x0001000100010001ull * c; }
// Nonzero when some 16-bit lane of x is zero.
inline std::uint64_t hasZeroLane(std::uint64_t x) {
  return (x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull;
}
#if defined(__SSE2__)
inline __m128i load8(const char16_t* s) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
}
// Bit 2k (and 2k + 1) set when unit k of w is a, b or c.
inline unsigned hits8(__m128i w, __m128i a, __m128i b, __m128i c) {
  const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(w, a), _mm_cmpeq_epi16(w, b)),
                                   _mm_cmpeq_epi16(w, c));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif
}  // namespace detail

// First index in [from, to) whose unit is a, b or c; to when there is none.
inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               char16_t a, char16_t b, char16_t c) {
  std::ptrdiff_t i = from;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)),
                vb = _mm_set1_epi16(static_cast<short>(b)),
                vc = _mm_set1_epi16(static_cast<short>(c));
  // The first eight alone: most hops of a search between nearby literals end there.
  if (i + 8 <= to) {
    const unsigned mask = detail::hits8(detail::load8(s + i), va, vb, vc);
    if (mask != 0) return i + __builtin_ctz(mask) / 2;
    i += 8;
  }
  // Then sixteen units a turn, so that the loop costs less than the scan.
  while (i + 16 <= to) {
    const unsigned low = detail::hits8(detail::load8(s + i), va, vb, vc);
    const unsigned high = detail::hits8(detail::load8(s + i + 8), va, vb, vc);
    if ((low | high) != 0) {
      const unsigned both = low | (high << 16);
      return i + __builtin_ctz(both) / 2;
    }
    i += 16;
  }
  if (i + 8 <= to) {
    const unsigned mask = detail::hits8(detail::load8(s + i), va, vb, vc);
    if (mask != 0) return i + __builtin_ctz(mask) / 2;
    i += 8;
  }
#endif
  const std::uint64_t wa = detail::broadcast(a), wb = detail::broadcast(b),
                      wc = detail::broadcast(c);
  while (i + 4 <= to) {
    std::uint64_t w;
    std::memcpy(&w, s + i, sizeof w);
    if (detail::hasZeroLane(w ^ wa) | detail::hasZeroLane(w ^ wb) | detail::hasZeroLane(w ^ wc))
      break;
    i += 4;
  }
  // The word loop stopped at a word holding a hit, or at the last few units.
  for (; i < to; ++i) {
    const char16_t u = s[i];
    if (u == a || u == b || u == c) return i;
  }
  return to;
}

inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               char16_t a) {
  return findUnit(s, from, to, a, a, a);
}

// True when every unit s[k] of the len units equals upper[k] or lower[k].
inline bool equalsEither(const char16_t* s, const char16_t* upper, const char16_t* lower,
                         size_t len) {
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 8 <= len; k += 8) {
    const __m128i w = detail::load8(s + k);
    const __m128i same = _mm_or_si128(_mm_cmpeq_epi16(w, detail::load8(upper + k)),
                                      _mm_cmpeq_epi16(w, detail::load8(lower + k)));
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
  }
#endif
  for (; k < len; ++k)
    if (s[k] != upper[k] && s[k] != lower[k]) return false;
  return true;
}

}  // namespace varnock::regex
