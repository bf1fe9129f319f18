// Fast scans over UTF-16 text for one to three code units, four units per 64-bit word.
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
}  // namespace detail

// First index in [from, to) whose unit is a, b or c; to when there is none.
inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               char16_t a, char16_t b, char16_t c) {
  std::ptrdiff_t i = from;
#if defined(__SSE2__)
  // Eight units at a time where the target has SSE2 (x86-64 always does).
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)),
                vb = _mm_set1_epi16(static_cast<short>(b)),
                vc = _mm_set1_epi16(static_cast<short>(c));
  while (i + 8 <= to) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(w, va), _mm_cmpeq_epi16(w, vb)),
                                     _mm_cmpeq_epi16(w, vc));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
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

}  // namespace varnock::regex
