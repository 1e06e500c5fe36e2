#include "number.h"

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <fast_float/fast_float.h>

#include "decimal.h"
#include "field.h"
#include "options/options.h"

// Every field the readers keep is short enough for the general conversion.
static_assert(kFieldMax <= static_cast<int>(kNumberTextMax));

namespace {

using namespace decimal;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// The halfway point between FLT_MAX and 2^128, from which round to nearest
// takes a double to an infinite float (ties go to the even float, and
// FLT_MAX's last bit is odd), and the double just below it.
constexpr double kFloatHalfway = 0x1.ffffffp127;
constexpr double kBelowFloatHalfway = 0x1.fffffefffffffp127;

// A decimal just below the halfway point (within half a double's ulp of
// it: 17 digits or more) reads as the halfway point itself, which a
// worksheet keeping 32-bit floats narrows to infinity, where the decimal's
// own nearest float, as strtof reads it, is FLT_MAX. Such a decimal is
// sent as the double just below the halfway point: within an ulp of the
// decimal, and FLT_MAX once narrowed. `digits` to `end` is the number in
// the C library's spelling.
double KeptBelowFloatHalfway(double value, const char *digits, const char *end) {
  if (fabs(value) != kFloatHalfway) return value;
  float f = 0;
  fast_float::from_chars(digits, end, f);
  return isinf(f) ? value : copysign(kBelowFloatHalfway, value);
}

// The number of a field that passes IsNumber in the C library's spelling,
// as ParseDouble reads it: blanks around the sign passed over, '+' left
// out, the digits and point, and an exponent with digits, its letter 'e'.
// The length written into `out` (kNumberTextMax + 1 characters).
size_t CSpelling(const char *text, char *out) {
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  size_t n = 0;
  if (*p == '-') out[n++] = '-';
  if (*p == '+' || *p == '-') ++p;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  for (; n < kNumberTextMax && (IsDigit(*p) || *p == '.'); ++p) out[n++] = *p;
  if (strchr("DdEe", *p) && *p) {
    const char *e = p + 1;
    const bool sign = *e == '+' || *e == '-';
    if (IsDigit(e[sign]) && n + 2 < kNumberTextMax) {
      out[n++] = 'e';
      if (sign) out[n++] = *e++;
      for (; n < kNumberTextMax && IsDigit(*e); ++e) out[n++] = *e;
    }
  }
  return n;
}

}  // namespace

bool FieldNumber(const char *text, size_t length, double *value, const char *source) {
  if (source ? EightAtATime(source, length, value) : ShortDecimal(text, length, value)) return true;
  return OtherFieldNumber(text, length, value, source);
}

bool OtherFieldNumber(const char *text, size_t length, double *value, const char *source) {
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
      *value = KeptBelowFloatHalfway(v, digits, end);
      return true;
    }
  }
  // Everything else (blanks, '+', a 'D' exponent, a sign after the
  // exponent's digits, an exponent without digits, values out of range)
  // takes the general test and conversion; a zero byte in the field, where
  // that test would stop, makes it no number.
  if (!IsNumber(text) || memchr(text, 0, length)) return false;
  const double v = ParseDouble(text);
  if (fabs(v) == kFloatHalfway) {
    char spelled[kNumberTextMax + 1];
    *value = KeptBelowFloatHalfway(v, spelled, spelled + CSpelling(text, spelled));
  } else {
    *value = v;
  }
  return true;
}
