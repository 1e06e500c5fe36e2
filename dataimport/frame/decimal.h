// Reading a plain decimal where it stands in a data text's buffer: the
// fast conversion of the field readers' number test, inline so that a
// reader's loop over a block carries no call per field.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>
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

// The digits of a plain decimal read eight at a time in a word.
struct WordDigits {
  WordDigits() = default;
#if defined(__SSE2__)
  ZR_DECIMAL_INLINE explicit WordDigits(__m128i) {}
#endif
  // The integer m of the digits of the decimal of n characters at p,
  // without its point, when it has more than 8 digits on one side of the
  // point: `whole` digits from p + negative, the '.' at p + point (n when
  // there is none), and `fraction` digits after it. False when it has more
  // than 16 on one side or 19 in all.
  ZR_DECIMAL_INLINE bool LongMantissa(const char *p, int n, int negative, int point, int whole, int fraction,
                                      uint64_t *m) const {
    (void)n;
    if (whole > 16 || fraction > 16 || whole + fraction > 19) return false;
    *m = SixteenDigits(p + negative, whole) * kPowersOfTen64[fraction] + SixteenDigits(p + point + 1, fraction);
    return true;
  }
};

// The double nearest m / 10^f, negated when `negative`, for m above 2^53
// and f from 0 to 19: fast_float's Eisel-Lemire step (compute_float, then
// to_float) for these exponents only. Its 128-bit power of five is then
// always close enough, and its value is neither zero, subnormal nor
// infinite, so that none of those tests is needed; a mantissa rounded up
// to 2^53 carries into the exponent by the addition that packs it.
ZR_DECIMAL_INLINE double Quotient(uint64_t m, int f, bool negative) {
  using Format = fast_float::binary_format<double>;
  using Powers = fast_float::powers;
  const int q = -f;
  const int lz = __builtin_clzll(m);
  const uint64_t w = m << lz;
  const uint64_t *const five = &Powers::power_of_five_128[2 * (q - Powers::smallest_power_of_five)];
  unsigned __int128 product = static_cast<unsigned __int128>(w) * five[0];
  uint64_t high = static_cast<uint64_t>(product >> 64), low = static_cast<uint64_t>(product);
  // The product's low bits may still change the rounding: the power's
  // second word settles them.
  constexpr int kKept = Format::mantissa_explicit_bits() + 3;
  constexpr uint64_t kMask = ~uint64_t{0} >> kKept;
  if ((high & kMask) == kMask) {
    const uint64_t next = static_cast<uint64_t>((static_cast<unsigned __int128>(w) * five[1]) >> 64);
    low += next;
    high += next > low;
  }
  const int upper = static_cast<int>(high >> 63);
  const int shift = upper + 64 - kKept;
  uint64_t mantissa = high >> shift;
  // Right between two doubles, which only a small power of ten can give:
  // to the even one.
  if (q >= Format::min_exponent_round_to_even() && low <= 1 && (mantissa & 3) == 1 && (mantissa << shift) == high)
    mantissa &= ~uint64_t{1};
  mantissa += mantissa & 1;
  mantissa >>= 1;  // 2^52 to 2^53, the implicit bit included
  const int power2 = fast_float::detail::power(q) + upper - lz - Format::minimum_exponent();
  const uint64_t bits = (static_cast<uint64_t>(power2 - 1) << Format::mantissa_explicit_bits()) + mantissa +
                        (static_cast<uint64_t>(negative) << 63);
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// A decimal [-]digits[.digits] of n (1 to 31) characters at p, with at
// most 16 digits on either side of the point and 19 in all, where it
// stands in the source with kSourceReadable bytes readable: bit i of
// `digits` tells whether p[i] is a digit, of `points` whether it is a '.'
// (for the first n characters at least). The digits are read into the
// integer m, by `reader` when there are more than 8 on one side (a reader
// may take more decimals than WordDigits, each of the value the later
// conversions would give it). With m at most 2^53 and f digits after the
// point, m and 10^f are exact doubles and one division rounds the value
// correctly; a larger m takes the Eisel-Lemire step, as fast_float's own
// reading of the text would. Either way the value is the C library's;
// false for any other text.
template <class Digits = WordDigits>
ZR_DECIMAL_INLINE bool DecimalOfBits(const char *p, int n, uint32_t digits, uint32_t points, double *value,
                                     const Digits &reader = {}) {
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
  if (whole <= 8 && fraction <= 8)
    m = EightDigits(p + negative, whole) * kPowersOfTen64[fraction] + EightDigits(p + point + 1, fraction);
  else if (!reader.LongMantissa(p, n, static_cast<int>(negative), point, whole, fraction, &m))
    return false;
  if (m <= uint64_t{1} << 53) {
    *value = Signed(static_cast<double>(static_cast<int64_t>(m)) / kPowersOfTen[fraction], negative);
    return true;
  }
  *value = Quotient(m, fraction, negative);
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

// For VectorDigits: the shuffle that takes the 16 characters that end a
// decimal, with f (0 to 15) digits after its point among them, to their
// digits in order, the point left out and a zero before them; and at 16,
// for 16 characters without the point, the digits as they stand.
alignas(16) inline constexpr signed char kSqueezePoint[17][16] = {
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {-128, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
};

// For VectorDigits: the shuffle that takes `before` (0 to 4) digits that
// begin at `negative` (0 or 1) to the last lanes, zeros before them.
alignas(16) inline constexpr signed char kTopDigits[2][5][16] = {
    {{-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0, 1},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0, 1, 2},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0, 1, 2, 3}},
    {{-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 1},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 1, 2},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 1, 2, 3},
     {-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 1, 2, 3, 4}},
};

// The digits of a plain decimal read with SSSE3 when its last 16
// characters hold no sign: those characters are loaded and their digits
// put in order with the point left out (kSqueezePoint), the digits before
// them (four at most) taken from the first 16 characters (kTopDigits), and
// both added up in pairs and fours, the last ones in eights too. Only for
// code compiled for SSSE3 (SendShortFields chooses it when the processor
// has it).
struct VectorDigits {
  __m128i low;  // the decimal's first 16 characters
  ZR_DECIMAL_INLINE explicit VectorDigits(__m128i first) : low(first) {}
  // As WordDigits::LongMantissa, but also for more than 16 digits before
  // the point. Inline but not forced, so that it is compiled into the
  // callers compiled for SSSE3 only.
  __attribute__((target("ssse3"))) inline bool LongMantissa(const char *p, int n, int negative, int point, int whole,
                                                            int fraction, uint64_t *m) const {
    // Shorter than 16 characters after the sign: as fast in a word.
    if (n < 16 + negative) return WordDigits().LongMantissa(p, n, negative, point, whole, fraction, m);
    const int count = whole + fraction;
    if (fraction > 16 || count > 19) return false;
    // The point among the last 16 characters (its digits after it), or
    // before them (16).
    const int squeeze = point < n ? fraction : 16;
    const int before = count - 16 + (squeeze < 16);  // the digits before the last 16 characters
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16));
    const __m128i d = _mm_shuffle_epi8(_mm_sub_epi8(last, zero),
                                       _mm_load_si128(reinterpret_cast<const __m128i *>(kSqueezePoint[squeeze])));
    const __m128i top = _mm_shuffle_epi8(
        _mm_sub_epi8(low, zero), _mm_load_si128(reinterpret_cast<const __m128i *>(kTopDigits[negative][before])));
    const __m128i tens = _mm_set1_epi16(0x010A), hundreds = _mm_set1_epi32(0x00010064);  // 10 a + b, 100 a + b
    const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(d, tens), hundreds);
    const __m128i topFours = _mm_madd_epi16(_mm_maddubs_epi16(top, tens), hundreds);
    const __m128i packed = _mm_packs_epi32(fours, topFours);                    // the top digits in lane 7
    const __m128i eights = _mm_madd_epi16(packed, _mm_set1_epi32(0x00012710));  // 10^4 a + b
    const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    *m = static_cast<uint64_t>(_mm_extract_epi16(packed, 7)) * kPowersOfTen64[16 - (squeeze < 16)] +
         (both & 0xFFFFFFFFu) * 100000000 + (both >> 32);
    return true;
  }
};

// DecimalOfBits for the n characters at p, whose first 32 bytes are low
// and high: they are tested 16 at a time, and the digits read by a
// `Digits` made of the first 16.
template <class Digits = WordDigits>
ZR_DECIMAL_INLINE bool PlainDecimal(const char *p, int n, __m128i low, __m128i high, double *value) {
  uint32_t digits = DigitBits(low), points = PointBits(low);
  if (n > 16) {
    digits |= DigitBits(high) << 16;
    points |= PointBits(high) << 16;
  }
  return DecimalOfBits(p, n, digits, points, value, Digits(low));
}

// Whether the processor has what SendShortFields's loop with VectorDigits
// is compiled for: SSSE3, and LZCNT for the leading zeros of the
// Eisel-Lemire step (the older instruction for them is several times
// slower on some processors).
inline bool VectorDigitsUsable() {
  __builtin_cpu_init();
  unsigned eax, ebx, ecx, edx;  // LZCNT is bit 5 of ecx in the extended leaf
  return __builtin_cpu_supports("ssse3") && __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & bit_LZCNT);
}

// Whether SendShortFields reads digits with SSSE3: when the processor has
// what that takes, unless a test turned it off to try the other way.
inline bool &UseVectorDigits() {
  static bool use = VectorDigitsUsable();
  return use;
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
