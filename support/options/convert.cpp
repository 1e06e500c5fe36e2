// Conversions between texts and numbers, in the number syntax of the
// settings and of the data filters.

#include <ctype.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "options/options.h"
#include "zrmem/zrmem.h"

namespace {

// Numbers are read and written in the C locale whatever the host's locale
// is: a setting or a file means the same on every host.
class CLocale {
 public:
  CLocale() : old_(Locale() ? uselocale(Locale()) : static_cast<locale_t>(0)) {}
  ~CLocale() {
    if (Locale()) uselocale(old_);
  }
  CLocale(const CLocale &) = delete;
  CLocale &operator=(const CLocale &) = delete;

 private:
  static locale_t Locale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }
  locale_t old_;
};

bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }

// Past the leading blanks and an optional sign (and, with `blanksAfter`,
// the blanks after it).
const char *SkipSign(const char *p, bool blanksAfter, bool *negative) {
  while (IsBlank(*p)) ++p;
  *negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  while (blanksAfter && IsBlank(*p)) ++p;
  return p;
}

// A local copy of `text`, passed to `convert`; the report and 0 when the
// copy cannot be made.
template <typename T, typename F>
T ThroughLocalCopy(const CallerInstance *instance, const char *text, F convert) {
  if (text == nullptr) return T(0);
  size_t n = strlen(text);
  HLOCAL block = n < 0xFFFF ? LocalNew(static_cast<DWORD>(n + 1)) : nullptr;
  char *copy = static_cast<char *>(LocalLockBlock(block));
  if (copy == nullptr) {
    LocalFreeBlock(block);
    ReportToCaller(instance, kFrameKind.reportModule, __LINE__, kFrameKind.localMemoryId, nullptr, ZRMSG_FAILURE);
    return T(0);
  }
  memcpy(copy, text, n + 1);
  T result = convert(copy);
  LocalUnlockBlock(block);
  LocalFreeBlock(block);
  return result;
}

}  // namespace

int IsNumber(const char *text) {
  if (text == nullptr) return 0;
  bool negative;
  const char *p = SkipSign(text, true, &negative);
  bool point = false, exponent = false, exponentSign = false, mantissaDigit = false;
  for (; *p; ++p) {
    char c = *p;
    if (IsDigit(c)) {
      if (!exponent) mantissaDigit = true;
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if (IsExponentLetter(c) && !exponent) {
      if (!mantissaDigit) return 0;
      exponent = true;
    } else if ((c == '+' || c == '-') && exponent && !exponentSign) {
      exponentSign = true;
    } else {
      return 0;
    }
  }
  return mantissaDigit ? 1 : 0;
}

double ParseDouble(const char *text) {
  if (text == nullptr) return 0.0;
  bool negative;
  const char *p = SkipSign(text, true, &negative);
  // The number in the C library's own spelling ('D' and 'd' become 'e'),
  // on the stack: one spelled longer than any field or setting is none.
  char number[kNumberTextMax + 1];
  size_t n = 0;
  auto keep = [&](char c) {
    if (n < kNumberTextMax) number[n] = c;
    ++n;
  };
  bool digits = false;
  for (; IsDigit(*p); ++p) keep(*p), digits = true;
  if (*p == '.') {
    keep(*p++);
    for (; IsDigit(*p); ++p) keep(*p), digits = true;
  }
  if (!digits) return 0.0;
  if (IsExponentLetter(*p)) {
    const char *e = p + 1;
    const bool sign = *e == '+' || *e == '-';
    if (IsDigit(e[sign])) {
      keep('e');
      if (sign) keep(*e++);
      for (; IsDigit(*e); ++e) keep(*e);
    }
  }
  if (n > kNumberTextMax) return 0.0;
  number[n] = '\0';
  CLocale c;
  double value = strtod(number, nullptr);
  return negative ? -value : value;
}

int ParseInt(const char *text) {
  if (text == nullptr) return 0;
  bool negative;
  const char *p = SkipSign(text, false, &negative);  // as the C library: no blanks after the sign
  long long value = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;  // clamps instead of overflowing
  }
  return static_cast<int>(negative ? -value : value);
}

double StrToDouble(const CallerInstance *instance, const char *text) {
  return ThroughLocalCopy<double>(instance, text, ParseDouble);
}

int StrToInt(const CallerInstance *instance, const char *text) {
  return ThroughLocalCopy<int>(instance, text, ParseInt);
}

int DoubleToStr(char *buffer, size_t size, double value) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  if (!isfinite(value)) return 0;
  // "%lf" of the largest doubles takes over 300 characters.
  char text[400];
  CLocale c;
  int n = snprintf(text, sizeof text, "%lf", value);
  if (static_cast<size_t>(n) >= size || ParseDouble(text) != value) {
    // Too long, or its six decimals lose the value: the shortest form that
    // reads back (17 significant digits always do).
    for (int digits = 15; digits <= 17; ++digits) {
      n = snprintf(text, sizeof text, "%.*g", digits, value);
      if (ParseDouble(text) == value) break;
    }
    if (static_cast<size_t>(n) >= size) return 0;
  }
  memcpy(buffer, text, static_cast<size_t>(n) + 1);
  return n;
}
