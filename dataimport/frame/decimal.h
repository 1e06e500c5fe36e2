// Reading a plain decimal where it stands in a data text's buffer: the
// fast conversion of the field readers' number test, inline so that a
// reader's loop over a block carries no call per field.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fast_float/fast_float.h>

#define ZR_DECIMAL_INLINE inline __attribute__((always_inline))

namespace decimal {

// v, negated when `negative`, without a branch: the signs of a column of
// numbers follow no pattern a branch predictor could learn.
ZR_DECIMAL_INLINE double Signed(double v, bool negative) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  bits ^= static_cast<uint64_t>(negative) << 63;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// The powers of ten that a double holds exactly.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^k for k up to 19, the powers of ten a uint64_t holds.
inline constexpr uint64_t kPowersOfTen64[] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// 2^(8 (8 - k)) for k from 1 to 8, and 0 for k = 0: a multiplication by
// it moves k bytes to the top of a word, zeros below them.
inline constexpr uint64_t kTopBytes[] = {0,          1ull << 56, 1ull << 48, 1ull << 40, 1ull << 32,
                                         1ull << 24, 1ull << 16, 1ull << 8,  1};

// Eight characters from p, the first in the lowest byte.
ZR_DECIMAL_INLINE uint64_t Load8(const char *p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The value of the k (0 to 8) digits at p, known to be digits; reads the
// eight bytes from p. The digits move to the top bytes, so that the bytes
// after them count as leading zeros, and are added up eight at a time.
ZR_DECIMAL_INLINE uint64_t EightDigits(const char *p, int k) {
  uint64_t d = (Load8(p) - 0x3030303030303030ull) * kTopBytes[k];
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
       (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
      32;
  return static_cast<uint32_t>(d);
}

// The same for k from 0 to 16 digits; reads the 16 bytes from p, or 8
// when k is at most 8.
ZR_DECIMAL_INLINE uint64_t SixteenDigits(const char *p, int k) {
  if (k <= 8) return EightDigits(p, k);
  return EightDigits(p, k - 8) * 100000000 + EightDigits(p + k - 8, 8);
}

// A decimal [-]digits[.digits] of n (1 to 31) characters at p, with at
// most 16 digits on either side of the point and 19 in all, where it
// stands in the source with kSourceReadable bytes readable: bit i of
// `digits` tells whether p[i] is a digit, of `points` whether it is a '.'
// (for the first n characters at least). The digits are read eight at a
// time into the integer m. With m at most 2^53 and f digits after the
// point, m and 10^f are exact doubles and one division rounds the value
// correctly; a larger m takes fast_float's Eisel-Lemire step, as its own
// reading of the text would (it answers false for the rare values that
// step cannot settle). Either way the value is the C library's; false for
// any other text.
ZR_DECIMAL_INLINE bool DecimalOfBits(const char *p, int n, uint32_t digits, uint32_t points, double *value) {
  const uint32_t field = (uint32_t{1} << n) - 1;
  points &= field;
  const uint32_t negative = static_cast<unsigned char>(p[0]) == '-';
  // Each character a digit, but for a leading '-' and one '.'; one digit
  // at least.
  if (((digits | points | negative) & field) != field || (points & (points - 1)) != 0 || (digits & field) == 0)
    return false;
  const int point = __builtin_ctz(points | uint32_t{1} << n);  // n when there is none
  const int whole = point - static_cast<int>(negative);
  const int fraction = points ? n - point - 1 : 0;
  uint64_t m;
  if (whole <= 8 && fraction <= 8) {
    m = EightDigits(p + negative, whole) * kPowersOfTen64[fraction] + EightDigits(p + point + 1, fraction);
  } else {
    if (whole > 16 || fraction > 16 || whole + fraction > 19) return false;
    m = SixteenDigits(p + negative, whole) * kPowersOfTen64[fraction] + SixteenDigits(p + point + 1, fraction);
  }
  if (m <= uint64_t{1} << 53) {
    *value = Signed(static_cast<double>(static_cast<int64_t>(m)) / kPowersOfTen[fraction], negative);
    return true;
  }
  using Format = fast_float::binary_format<double>;
  fast_float::adjusted_mantissa am = fast_float::compute_float<Format>(-fraction, m);
  if (am.power2 < 0) return false;  // too close to call without all the digits
  double v;
  fast_float::to_float(negative, am, v);
  *value = v;
  return true;
}

#if defined(__SSE2__)
// Bit i set when byte i of v is a digit.
ZR_DECIMAL_INLINE uint32_t DigitBits(__m128i v) {
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
}

// Bit i set when byte i of v is a '.'.
ZR_DECIMAL_INLINE uint32_t PointBits(__m128i v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
}

// DecimalOfBits for the n characters at p, whose first 32 bytes are low
// and high: they are tested 16 at a time.
ZR_DECIMAL_INLINE bool PlainDecimal(const char *p, int n, __m128i low, __m128i high, double *value) {
  uint32_t digits = DigitBits(low), points = PointBits(low);
  if (n > 16) {
    digits |= DigitBits(high) << 16;
    points |= PointBits(high) << 16;
  }
  return DecimalOfBits(p, n, digits, points, value);
}
#endif

// The same for a text of `length` characters where it stands in the
// source, with kSourceReadable bytes readable.
ZR_DECIMAL_INLINE bool EightAtATime(const char *text, size_t length, double *value) {
  if (length == 0 || length > 24) return false;
  const int n = static_cast<int>(length);
#if defined(__SSE2__)
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
  return PlainDecimal(text, n, low, high, value);
#else
  uint32_t digits = 0, points = 0;
  for (int i = 0; i < n; ++i) {
    digits |= static_cast<uint32_t>(text[i] >= '0' && text[i] <= '9') << i;
    points |= static_cast<uint32_t>(text[i] == '.') << i;
  }
  return DecimalOfBits(text, n, digits, points, value);
#endif
}

}  // namespace decimal
