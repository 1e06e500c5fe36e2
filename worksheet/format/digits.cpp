// Exact digits. A double is m x 2^q with an integer m below 2^53, so the
// magnitude scaled by 10^s is m x 5^s x 2^(q + s), or m x 2^(q - t) / 5^t
// for s = -t: for powers of five up to 5^27 (below 2^63) and the shifts
// of most numbers, these are integers of at most 127 bits, whose quotient
// and remainder give the rounded integer exactly. The rest (by the digit
// count, magnitudes below about 10^-26 to 10^-17 or from about 10^28 to
// 10^37, and fixed layouts of integers past 2^63) take the C++ library's
// exact conversions with a precision, which round half to even on the
// exact value as printf does.

#include "format/digits.h"

#include <stdint.h>
#include <string.h>

#include <charconv>

namespace {

using Wide = unsigned __int128;

constexpr int kFivesMax = 27;

constexpr auto kPowersOfFive = [] {
  struct {
    uint64_t p[kFivesMax + 1];
  } t{};
  t.p[0] = 1;
  for (int i = 1; i <= kFivesMax; ++i) t.p[i] = t.p[i - 1] * 5;
  return t;
}();

constexpr uint64_t kPowersOfTen[] = {1ull,         10ull,         100ull,         1000ull,
                                     10000ull,     100000ull,     1000000ull,     10000000ull,
                                     100000000ull, 1000000000ull, 10000000000ull, 100000000000ull};

// The magnitude as m x 2^q.
struct Binary {
  uint64_t m;
  int q;
};

Binary BinaryOf(double magnitude) {
  uint64_t bits;
  memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // the sign bit is clear
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | uint64_t{1} << 52, biased - 1075};
}

// The integer part of m x 2^q x 10^s, and whether the rest rounds it up
// (above a half, or a half and the integer odd), when the integer is below
// 2^63 and the arithmetic fits; false otherwise.
bool Scaled(Binary b, int s, uint64_t *floor, bool *up) {
  *floor = 0;
  *up = false;
  if (s >= 0) {
    if (s > kFivesMax) return false;
    const Wide n = static_cast<Wide>(b.m) * kPowersOfFive.p[s];  // below 2^116
    const int shift = b.q + s;
    if (shift >= 0) {
      if (shift >= 63 || (n >> (63 - shift)) != 0) return false;
      *floor = static_cast<uint64_t>(n << shift);
      return true;
    }
    const int t = -shift;
    if (t >= 127) return true;  // below a half
    const Wide whole = n >> t;
    if (whole >> 63) return false;
    const Wide rest = n - (whole << t), half = Wide{1} << (t - 1);
    *floor = static_cast<uint64_t>(whole);
    *up = rest > half || (rest == half && (*floor & 1));
    return true;
  }
  const int t = -s;
  if (t > kFivesMax) return false;
  const uint64_t five = kPowersOfFive.p[t];  // odd
  const int shift = b.q - t;
  if (shift >= 0) {
    if (shift > 127 - 53) return false;
    const Wide n = static_cast<Wide>(b.m) << shift;
    const Wide whole = n / five;
    if (whole >> 63) return false;
    const uint64_t rest = static_cast<uint64_t>(n - whole * five);
    *floor = static_cast<uint64_t>(whole);
    *up = 2 * static_cast<Wide>(rest) > five;  // no ties: the divisor is odd
    return true;
  }
  if (-shift >= 64) return true;  // a divisor past 2^64, twice m: below a half
  const Wide divisor = static_cast<Wide>(five) << -shift;
  *floor = static_cast<uint64_t>(b.m / divisor);
  const Wide rest = b.m - *floor * divisor;
  *up = 2 * rest > divisor || (2 * rest == divisor && (*floor & 1));
  return true;
}

constexpr auto kDigitPairs = [] {
  struct {
    char p[200];
  } t{};
  for (int i = 0; i < 100; ++i) {
    t.p[2 * i] = static_cast<char>('0' + i / 10);
    t.p[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The decimal digits of n, `count` of them, with leading zeros where n
// has fewer; two at a time.
void PutDigits(uint64_t n, int count, char *out) {
  int i = count;
  for (; i >= 2; i -= 2, n /= 100) memcpy(out + i - 2, kDigitPairs.p + 2 * (n % 100), 2);
  if (i) out[0] = static_cast<char>('0' + n % 10);
}

int DigitCount(uint64_t n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// The digits and exponent of to_chars' scientific text "d[.ddd]e[+-]xx".
void ReadScientific(const char *text, const char *end, Decimal *out) {
  int n = 0;
  const char *p = text;
  out->digits[n++] = *p++;
  if (*p == '.')
    for (++p; *p != 'e'; ++p) out->digits[n++] = *p;
  ++p;  // the 'e'
  const bool negative = *p++ == '-';
  int x = 0;
  for (; p < end; ++p) x = x * 10 + (*p - '0');
  out->count = n;
  out->exponent = (negative ? -x : x) + 1;  // d.ddd x 10^x is 0.dddd x 10^(x + 1)
}

}  // namespace

void SignificantDigits(double magnitude, int count, Decimal *out) {
  out->count = count;
  if (magnitude == 0) {
    memset(out->digits, '0', static_cast<size_t>(count));
    out->exponent = 0;
    return;
  }
  const Binary b = BinaryOf(magnitude);
  // The magnitude lies in [2^(bits - 1), 2^bits); e = floor((bits - 1)
  // log10 2) (a fixed-point logarithm, exact for these exponents) makes
  // 10^e the power of ten at or below it, so 10^(exponent - 1) <= it for
  // exponent e + 1, and it lies below 10^(e + 2).
  const int bits = 64 - __builtin_clzll(b.m) + b.q;
  int exponent = (((bits - 1) * 78913) >> 18) + 1;
  uint64_t floor;
  bool up;
  bool exact = Scaled(b, count - exponent, &floor, &up);
  if (exact && floor >= kPowersOfTen[count]) exact = Scaled(b, count - ++exponent, &floor, &up);
  if (exact) {
    uint64_t rounded = floor + up;
    if (rounded == kPowersOfTen[count]) {  // 99...9 carried: 10...0, one place up
      rounded = kPowersOfTen[count - 1];
      ++exponent;
    }
    PutDigits(rounded, count, out->digits);
    out->exponent = exponent;
    return;
  }
  char text[48];
  const auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, count - 1);
  ReadScientific(text, r.ptr, out);
}

void PlaceDigits(double magnitude, int places, Decimal *out) {
  out->count = 0;
  out->exponent = -places;
  if (magnitude == 0) return;
  uint64_t floor;
  bool up;
  if (Scaled(BinaryOf(magnitude), places, &floor, &up)) {
    const uint64_t rounded = floor + up;
    if (rounded == 0) return;
    out->count = DigitCount(rounded);
    PutDigits(rounded, out->count, out->digits);
    out->exponent = out->count - places;
    return;
  }
  char text[Decimal::kMax + 8];
  const auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, places);
  int n = 0;
  for (const char *p = text; p < r.ptr; ++p)
    if (*p != '.' && (n > 0 || *p != '0')) out->digits[n++] = *p;
  out->count = n;
  out->exponent = n - places;
}
