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
// Bit 2k (and 2k + 1) set when unit k of w is one of the N wanted units.
template <int N>
inline unsigned hits8(__m128i w, const __m128i (&wanted)[N]) {
  __m128i hit = _mm_cmpeq_epi16(w, wanted[0]);
  for (int k = 1; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi16(w, wanted[k]));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif
}  // namespace detail

// A unit repeated for the eight lanes of a vector compare, made once where a scan is repeated.
struct Lanes {
  constexpr Lanes() = default;
  constexpr explicit Lanes(char16_t c) : unit{c, c, c, c, c, c, c, c} {}
  char16_t unit[8] = {};
};
inline constexpr Lanes kLineFeedLanes{u'\n'};

namespace detail {
// First index in [from, to) whose unit is one of the N units; to when there is none.
template <int N>
inline std::ptrdiff_t findAny(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                              const Lanes* const (&units)[N]) {
  std::ptrdiff_t i = from;
#if defined(__SSE2__)
  __m128i wanted[N];
  for (int k = 0; k < N; ++k) wanted[k] = load8(units[k]->unit);
  // The first eight alone: most hops of a search between nearby literals end there.
  if (i + 8 <= to) {
    const unsigned mask = hits8(load8(s + i), wanted);
    if (mask != 0) return i + __builtin_ctz(mask) / 2;
    i += 8;
  }
  // Then sixteen units a turn, so that the loop costs less than the scan.
  while (i + 16 <= to) {
    const unsigned low = hits8(load8(s + i), wanted);
    const unsigned high = hits8(load8(s + i + 8), wanted);
    if ((low | high) != 0) return i + __builtin_ctz(low | (high << 16)) / 2;
    i += 16;
  }
  if (i + 8 <= to) {
    const unsigned mask = hits8(load8(s + i), wanted);
    if (mask != 0) return i + __builtin_ctz(mask) / 2;
    i += 8;
  }
#endif
  std::uint64_t words[N];
  for (int k = 0; k < N; ++k) words[k] = broadcast(units[k]->unit[0]);
  while (i + 4 <= to) {
    std::uint64_t w;
    std::memcpy(&w, s + i, sizeof w);
    std::uint64_t hit = 0;
    for (int k = 0; k < N; ++k) hit |= hasZeroLane(w ^ words[k]);
    if (hit) break;
    i += 4;
  }
  // The word loop stopped at a word holding a hit, or at the last few units.
  for (; i < to; ++i)
    for (int k = 0; k < N; ++k)
      if (s[i] == units[k]->unit[0]) return i;
  return to;
}
}  // namespace detail

// First index in [from, to) whose unit is a or b (a, b or c); to when there is none.
inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               const Lanes& a, const Lanes& b) {
  const Lanes* const units[] = {&a, &b};
  return detail::findAny(s, from, to, units);
}
inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               const Lanes& a, const Lanes& b, const Lanes& c) {
  const Lanes* const units[] = {&a, &b, &c};
  return detail::findAny(s, from, to, units);
}

inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               char16_t a, char16_t b, char16_t c) {
  return findUnit(s, from, to, Lanes(a), Lanes(b), Lanes(c));
}

inline std::ptrdiff_t findUnit(const char16_t* s, std::ptrdiff_t from, std::ptrdiff_t to,
                               char16_t a) {
  const Lanes lanes(a);
  const Lanes* const units[] = {&lanes};
  return detail::findAny(s, from, to, units);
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
