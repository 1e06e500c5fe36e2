#include "number.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fast_float/fast_float.h>

#include "field.h"
#include "options/options.h"

// Every field the readers keep is short enough for the general conversion.
static_assert(kFieldMax <= static_cast<int>(kNumberTextMax));

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// v, negated when `negative`, without a branch: the signs of a column of
// numbers follow no pattern a branch predictor could learn.
double Signed(double v, bool negative) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  bits ^= static_cast<uint64_t>(negative) << 63;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// The powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal [-]digits[.digits] whose digits make an integer m of at most
// 2^53: m and 10^p (p, the digits after the point, at most 19) are then
// exact doubles, and one division rounds the value correctly, as the C
// library's conversion does. The digits of a copy are read one character
// at a time: the copy was just stored in pieces of other widths, and a
// wider load across them would wait for the stores to drain.
bool ShortDecimal(const char *text, size_t length, double *value) {
  const char *p = text, *end = text + length;
  const bool negative = p < end && *p == '-';
  p += negative;
  uint64_t m = 0;
  const char *digits = p;
  for (; p < end && IsDigit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  long count = p - digits, fraction = 0;
  if (p < end && *p == '.') {
    const char *first = ++p;
    for (; p < end && IsDigit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
    fraction = p - first;
    count += fraction;
  }
  if (p != end || count == 0 || count > 19 || m > (uint64_t{1} << 53)) return false;
  double v = static_cast<double>(m);
  if (fraction) v /= kPowersOfTen[fraction];
  *value = Signed(v, negative);
  return true;
}

// The powers of ten below 10^9.
constexpr uint64_t kPowersOfTen64[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Eight characters from p, the first in the lowest byte.
uint64_t Load8(const char *p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The value of the k (0 to 8) digits at p, or false when one of them is no
// digit: eight digits at a time, the first in the lowest byte.
__attribute__((always_inline)) inline bool EightDigits(const char *p, int k, uint64_t *value) {
  if (k == 0) {
    *value = 0;
    return true;
  }
  // Leading zeros take the place of the bytes past the k digits.
  uint64_t d = (Load8(p) - 0x3030303030303030ull) << (8 * (8 - k));
  if ((d | (d + 0x7676767676767676ull)) & 0x8080808080808080ull) return false;
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
       (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
      32;
  *value = static_cast<uint32_t>(d);
  return true;
}

// The value of the k (0 to 16) digits at p, or false when one of them is
// no digit; reads the 16 bytes from p, or 8 when k is at most 8.
__attribute__((always_inline)) inline bool SixteenDigits(const char *p, int k, uint64_t *value) {
  if (k <= 8) return EightDigits(p, k, value);
  uint64_t high, low;
  if (!EightDigits(p, k - 8, &high) || !EightDigits(p + k - 8, 8, &low)) return false;
  *value = high * 100000000 + low;
  return true;
}

// The first '.' of [p, end), at most 32 characters from p, with 32
// readable; or null.
const char *FindPoint(const char *p, const char *end) {
#if defined(__SSE2__)
  const __m128i point = _mm_set1_epi8('.');
  uint32_t low = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), point)));
  uint32_t high = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), point)));
  uint64_t bits = (static_cast<uint64_t>(high) << 16 | low) & ((uint64_t{1} << (end - p)) - 1);
  return bits ? p + __builtin_ctzll(bits) : nullptr;
#else
  for (; p < end; ++p)
    if (*p == '.') return p;
  return nullptr;
#endif
}

// A decimal [-]digits[.digits] of at most 24 characters and 19 digits,
// where it stands in the source with kSourceReadable bytes readable: the
// digits are read eight at a time into the integer m. With m at most 2^53
// and p digits after the point, m and 10^p are exact doubles and one
// division rounds the value correctly; a larger m takes fast_float's
// Eisel-Lemire step, as its own reading of the text would (it answers
// false for the rare values that step cannot settle). Either way the value
// is the C library's.
bool EightAtATime(const char *text, size_t length, double *value) {
  if (length == 0 || length > 24) return false;
  const bool negative = text[0] == '-';
  const char *start = text + negative;
  const char *end = text + length;
  const char *point = FindPoint(start, end);
  const char *intEnd = point ? point : end;
  int whole = static_cast<int>(intEnd - start);
  int fraction = point ? static_cast<int>(end - point - 1) : 0;
  if (whole > 16 || fraction > 16 || whole + fraction == 0 || whole + fraction > 19) return false;
  uint64_t high, low;
  if (!SixteenDigits(start, whole, &high) || !SixteenDigits(point ? point + 1 : end, fraction, &low)) return false;
  uint64_t scale = fraction > 8 ? kPowersOfTen64[fraction - 8] * kPowersOfTen64[8] : kPowersOfTen64[fraction];
  uint64_t m = high * scale + low;
  if (m <= uint64_t{1} << 53) {
    double v = static_cast<double>(m);
    if (fraction) v /= kPowersOfTen[fraction];
    *value = Signed(v, negative);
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

}  // namespace

bool FieldNumber(const char *text, size_t length, double *value, const char *source) {
  if (source ? EightAtATime(source, length, value) : ShortDecimal(text, length, value)) return true;
  // Other plain numbers ([-]digits[.digits][e[sign]digits]) are read by
  // fast_float, correctly rounded as the C library reads them; it also
  // reads "inf" and "nan", which are no numbers here: the field must begin
  // with a digit or a point after its sign.
  const char *digits = source ? source : text, *end = digits + length;
  const char *p = digits + (length > 0 && digits[0] == '-');
  if (p < end && (IsDigit(*p) || *p == '.')) {
    double v;
    auto [stop, error] = fast_float::from_chars(digits, end, v);
    if (error == std::errc() && stop == end) {
      *value = v;
      return true;
    }
  }
  // Everything else (blanks, '+', a 'D' exponent, a sign after the
  // exponent's digits, an exponent without digits, values out of range)
  // takes the general test and conversion.
  if (!IsNumber(text)) return false;
  *value = ParseDouble(text);
  return true;
}
