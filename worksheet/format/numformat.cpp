// Number formats.
//
// Digits are exact: a number is rounded on its exact binary value, ties to
// the even digit (2.5 in Fixed 0 is "2", 0.125 in Fixed 2 is "0.12"), with
// every digit an integer part has. Zero has the exponent 0, so it shows as
// 0E+0 in the exponential layout. General with a digit count of 0 shows one
// significant digit. An infinite value shows as "OVERFLOW" and a value that
// is not a number as "ERROR", the worksheet's words for them.
//
// The texts are laid out in a buffer of the caller's: a saved sheet writes
// one for each of its numbers.

#include "format/numformat.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>

#include <fast_float/fast_float.h>

#include "format/digits.h"

namespace {

char *Put(char *out, const char *text, int n) {
  memcpy(out, text, static_cast<size_t>(n));
  return out + n;
}

char *PutExponential(char *out, bool negative, const Decimal &d, int count) {
  if (negative) *out++ = '-';
  *out++ = d.digits[0];
  if (count > 1) {
    *out++ = '.';
    out = Put(out, d.digits + 1, count - 1);
  }
  const int exponent = d.digits[0] == '0' ? d.exponent : d.exponent - 1;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  char reversed[8];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  while (n) *out++ = reversed[--n];
  return out;
}

// General's fixed layout of `count` significant digits.
char *PutGeneralFixed(char *out, const Decimal &d, int count, int places) {
  char *const start = out;
  if (d.exponent > 0) {
    out = Put(out, d.digits, d.exponent);
    if (count <= d.exponent) return out;  // no decimals: the text ends here
    *out++ = '.';
    out = Put(out, d.digits + d.exponent, count - d.exponent);
  } else {
    const int zeros = -d.exponent < places ? -d.exponent : places;
    *out++ = '0';
    *out++ = '.';
    memset(out, '0', static_cast<size_t>(zeros));
    out = Put(out + zeros, d.digits, count);
  }
  while (out > start && out[-1] == '0') --out;
  if (out > start && out[-1] == '.') --out;
  return out;
}

// The fixed layout of the integer |value| x 10^places (its digits).
char *PutFixed(char *out, const Decimal &n, int places) {
  if (n.count <= places) {
    *out++ = '0';
    if (places == 0) return out;
    *out++ = '.';
    memset(out, '0', static_cast<size_t>(places - n.count));
    return Put(out + places - n.count, n.digits, n.count);
  }
  const int whole = n.count - places;
  out = Put(out, n.digits, whole);
  if (places == 0) return out;
  *out++ = '.';
  return Put(out, n.digits + whole, places);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A ',' before each group of three digits that has a digit to its left,
// from the first '.' (or the end) leftwards, up to a sign, '$' or the
// start. The new length.
int GroupThousands(char *s, int length) {
  const char *point = static_cast<const char *>(memchr(s, '.', static_cast<size_t>(length)));
  const int end = point ? static_cast<int>(point - s) : length;
  int start = end;
  while (start > 0 && IsDigit(s[start - 1])) --start;
  int commas = (end - start - 1) / 3;
  if (commas <= 0) return length;
  const int grown = length + commas;
  memmove(s + end + commas, s + end, static_cast<size_t>(length - end));
  int from = end - 1, to = end + commas - 1;
  for (int inGroup = 1; commas > 0; ++inGroup) {
    s[to--] = s[from--];
    if (inGroup == 3) {
      s[to--] = ',';
      --commas;
      inGroup = 0;
    }
  }
  return grown;
}

// The text of a finite value. `given`, when not null, holds its
// significant digits for the format's General or Exponential layout.
int FormatFinite(char *out, WORD format, double value, const Decimal *given = nullptr) {
  int digits = format & WKSF_DIGITS;
  if (digits > 9) digits = 9;
  const bool general = format & WKSF_GENERAL, exponential = format & WKSF_EXPONENTIAL;
  const bool negative = signbit(value);
  const double magnitude = fabs(value);
  // The prefix of the fixed layout.
  char *o = out;
  auto prefix = [&] {
    if (format & WKSF_CURRENCY) *o++ = '$';
    if (negative) *o++ = '-';
  };
  Decimal made;
  if (general || exponential) {
    if (general && digits == 0) digits = 1;
    const int count = exponential ? digits + 1 : digits;
    if (given == nullptr) SignificantDigits(magnitude, count, &made);
    const Decimal &d = given ? *given : made;
    if (!general) {
      o = PutExponential(o, negative, d, count);
    } else if (d.exponent >= 0 && digits >= d.exponent) {
      prefix();
      o = PutGeneralFixed(o, d, count, digits);
    } else {
      int kept = count;
      while (kept > 1 && d.digits[kept - 1] == '0') --kept;
      if (d.exponent < 0 && kept - d.exponent <= digits) {
        prefix();
        o = PutGeneralFixed(o, d, kept, digits);
      } else {
        o = PutExponential(o, negative, d, kept);
      }
    }
  } else {
    PlaceDigits(magnitude, digits, &made);
    prefix();
    o = PutFixed(o, made, digits);
  }
  int length = static_cast<int>(o - out);
  if (format & WKSF_THOUSANDS) length = GroupThousands(out, length);
  if (format & WKSF_PERCENT) out[length++] = '%';
  return length;
}

int Word(char *out, const char *word) {
  const int n = static_cast<int>(strlen(word));
  memcpy(out, word, static_cast<size_t>(n));
  return n;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether the `count` digits (at most 9) and exponent of d read back as
// the float magnitude, as strtof rounds them. The decimal is N x 10^p: for
// p within 22 both N and 10^p are exact doubles, so one multiplication or
// division rounds it correctly to a double; narrowing that to a float
// rounds it once more, which gives the float nearest the decimal unless
// the double lies right between two floats (the decimal may not). Such a
// double, and a p beyond 22, are read by fast_float instead.
bool ReadsBackAs(const Decimal &d, int count, float magnitude) {
  uint64_t n = 0;
  for (int i = 0; i < count; ++i) n = n * 10 + static_cast<unsigned>(d.digits[i] - '0');
  if (n == 0) return magnitude == 0;
  const int p = d.exponent - count;
  if (p >= -22 && p <= 22) {
    // 1e-22 <= the double < 1e31: a normal float's range.
    const double v = p >= 0 ? static_cast<double>(n) * kPowersOfTen[p] : static_cast<double>(n) / kPowersOfTen[-p];
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;  // the bits a float's mantissa does not keep
    if ((bits & kBelowFloat) != uint64_t{1} << 28) return static_cast<float>(v) == magnitude;
  }
  char text[32];
  char *e = Put(text, d.digits, count);
  *e++ = 'e';
  e = std::to_chars(e, text + sizeof text, p).ptr;
  float f = 0;
  fast_float::from_chars(text, e, f);
  return f == magnitude;
}

}  // namespace

int FormatNumberChars(char *out, WORD format, double value) {
  if (isnan(value)) return Word(out, "ERROR");
  if (isinf(value)) return Word(out, "OVERFLOW");
  return FormatFinite(out, format, value);
}

std::string FormatNumberText(WORD format, double value) {
  char text[kNumberTextMax];
  return std::string(text, static_cast<size_t>(FormatNumberChars(text, format, value)));
}

int FormatNumber(char *buffer, int size, WORD format, double value) {
  if (buffer == nullptr || size <= 0) return 0;
  char text[kNumberTextMax];
  const int n = FormatNumberChars(text, format, value);
  const int kept = n < size - 1 ? n : size - 1;
  memcpy(buffer, text, static_cast<size_t>(kept));
  buffer[kept] = '\0';
  return kept;
}

int FileNumberChars(char *out, float value) {
  if (!isfinite(value)) return FormatNumberChars(out, WKSF_DEFAULT, value);
  const double magnitude = fabs(static_cast<double>(value));
  // The General text of n digits has the value of the n digits rounded.
  Decimal d;
  int digits = 7;
  for (; digits < 9; ++digits) {
    SignificantDigits(magnitude, digits, &d);
    if (ReadsBackAs(d, digits, fabsf(value))) break;
  }
  if (digits == 9) SignificantDigits(magnitude, digits, &d);
  return FormatFinite(out, static_cast<WORD>(WKSF_GENERAL | digits), value, &d);
}
