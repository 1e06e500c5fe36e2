#include "number.h"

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
      *value = v;
      return true;
    }
  }
  // Everything else (blanks, '+', a 'D' exponent, a sign after the
  // exponent's digits, an exponent without digits, values out of range)
  // takes the general test and conversion; a zero byte in the field, where
  // that test would stop, makes it no number.
  if (!IsNumber(text) || memchr(text, 0, length)) return false;
  *value = ParseDouble(text);
  return true;
}
