// Finding the end of a run of ordinary characters: the character readers'
// fast path for the bulk of a field's characters.
#pragma once

#include <string.h>

#include "win/types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Up to four characters that end a run.
class EndSet {
 public:
  constexpr EndSet(BYTE a, BYTE b, BYTE c, BYTE d) : chars_{a, b, c, d}, is_() {
    for (BYTE x : chars_) is_[x] = true;
  }
  bool Has(int c) const { return c >= 0 && is_[c]; }
  bool Has(BYTE c) const { return is_[c]; }

#if defined(__SSE2__)
  // Bit i set when byte i of v is in the set.
  unsigned Match(__m128i v) const {
    __m128i a = _mm_set1_epi8(static_cast<char>(chars_[0]));
    __m128i b = _mm_set1_epi8(static_cast<char>(chars_[1]));
    __m128i c = _mm_set1_epi8(static_cast<char>(chars_[2]));
    __m128i d = _mm_set1_epi8(static_cast<char>(chars_[3]));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  }

  // Bit i set when p[i] is in the set, for the 64 characters from p.
  uint64_t Bits64(const BYTE *p) const {
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= static_cast<uint64_t>(Match(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i)))) << (16 * i);
    return bits;
  }
#endif

  // The first character of [p, end) that is in the set, or end.
  const BYTE *Find(const BYTE *p, const BYTE *end) const {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
      if (unsigned bits = Match(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)))) return p + __builtin_ctz(bits);
#endif
    while (p < end && !is_[*p]) ++p;
    return p;
  }

 private:
  BYTE chars_[4];
  bool is_[256];
};
