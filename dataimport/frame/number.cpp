#include "number.h"

#include <stdint.h>

#include <charconv>

#include "options/options.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal [-]digits[.digits][(e|E)[sign]digits] whose digits make an
// integer m below 2^53 and whose power of ten p is within +-22: m and 10^p
// are exact doubles, so one multiplication or division rounds the value
// correctly, as the C library's conversion does.
bool ShortDecimal(const char *p, const char *end, double *value) {
  bool negative = p < end && *p == '-';
  p += negative;
  // Digits and at most one point, without a branch per character.
  uint64_t m = 0;
  const char *start = p, *point = nullptr;
  int points = 0;
  for (; p < end; ++p) {
    unsigned d = static_cast<unsigned char>(*p) - '0';
    bool digit = d < 10, isPoint = *p == '.';
    if (!digit && !isPoint) break;
    m = digit ? m * 10 + d : m;
    point = isPoint ? p : point;
    points += isPoint;
  }
  int digits = static_cast<int>(p - start) - points;
  if (digits == 0 || digits > 19 || points > 1) return false;  // 19 digits cannot overflow m
  int scale = point ? -static_cast<int>(p - point - 1) : 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool minus = p < end && *p == '-';
    p += (p < end && (*p == '-' || *p == '+'));
    const char *first = p;
    int exponent = 0;
    for (; p < end && IsDigit(*p) && p - first < 4; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == first) return false;
    scale += minus ? -exponent : exponent;
  }
  if (p != end || m > (uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
  double v = static_cast<double>(m);
  v = scale < 0 ? v / kPowersOfTen[-scale] : v * kPowersOfTen[scale];
  *value = negative ? -v : v;
  return true;
}

}  // namespace

bool FieldNumber(const char *text, size_t length, double *value) {
  const char *end = text + length;
  if (ShortDecimal(text, end, value)) return true;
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
