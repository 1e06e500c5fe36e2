#include "number.h"

#include <stdint.h>
#include <string.h>

#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "field.h"
#include "options/options.h"

// Every field the readers keep is short enough for the general conversion.
static_assert(kFieldMax <= static_cast<int>(kNumberTextMax));

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr uint64_t kPowersOfTen64[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight characters from p, the first in the lowest byte.
uint64_t Load8(const char *p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The value of the k (0 to 8) digits at p, or false when one of them is no
// digit: eight digits at a time, the first in the lowest byte.
bool EightDigits(const char *p, int k, uint64_t *value) {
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

// The first '.' of [p, end), at most 16 characters from a buffer with 16
// readable, or null.
const char *FindPoint(const char *p, const char *end) {
#if defined(__SSE2__)
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
  bits &= (1u << (end - p)) - 1;
  return bits ? p + __builtin_ctz(bits) : nullptr;
#else
  for (; p < end; ++p)
    if (*p == '.') return p;
  return nullptr;
#endif
}

// A decimal [-]digits[.digits] of at most 16 characters with at most eight
// digits on each side of the point: both parts are read eight digits at a
// time; the integer m of all digits stays below 2^53 and the power of ten
// p within 8, so m and 10^p are exact doubles and one division rounds the
// value correctly, as the C library's conversion does. The field buffer
// holds kFieldMax + 1 characters, so eight may be read from any of the
// first 16.
bool ShortDecimal(const char *text, size_t length, double *value) {
  if (length == 0 || length > 16) return false;
  const bool negative = text[0] == '-';
  const char *start = text + negative;
  const char *end = text + length;
  const char *point = FindPoint(start, end);
  const char *intEnd = point ? point : end;
  int whole = static_cast<int>(intEnd - start);
  int fraction = point ? static_cast<int>(end - point - 1) : 0;
  if (whole > 8 || fraction > 8 || whole + fraction == 0) return false;
  uint64_t high, low;
  if (!EightDigits(start, whole, &high) || !EightDigits(point ? point + 1 : end, fraction, &low)) return false;
  double v = static_cast<double>(high * kPowersOfTen64[fraction] + low);
  if (fraction) v /= kPowersOfTen[fraction];
  *value = negative ? -v : v;
  return true;
}

}  // namespace

bool FieldNumber(const char *text, size_t length, double *value) {
  const char *end = text + length;
  if (ShortDecimal(text, length, value)) return true;
  // Other plain numbers are read by from_chars exactly as the C library
  // reads them; it also reads "inf" and "nan", which are no numbers here:
  // the field must begin with a digit or a point after its sign.
  const char *p = text + (length > 0 && text[0] == '-');
  if (p < end && (IsDigit(*p) || *p == '.')) {
    double v;
    auto [stop, error] = std::from_chars(text, end, v);
    if (error == std::errc() && stop == end) {
      *value = v;
      return true;
    }
  }
  // Everything else (blanks, '+', a 'D' exponent, a sign after the
  // exponent, values out of range) takes the general test and conversion.
  if (!IsNumber(text)) return false;
  *value = ParseDouble(text);
  return true;
}
