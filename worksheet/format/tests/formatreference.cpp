// The number formats as first written, kept as the reference the fast
// formats are held to: every digit of a double's exact value by big integer
// arithmetic (a double is m x 2^e with a 53-bit m, so its decimal expansion
// is finite: m x 2^e for e >= 0, m x 5^-e x 10^e below), then rounded half
// to even on those digits. Slow, and plain enough to check by reading.

#include "format/tests/formatreference.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace reference {

namespace {

// A magnitude as 0.D1D2... times 10 to the power `exponent`; no trailing
// zero digits, and no digits at all for zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

using Big = std::vector<uint32_t>;  // little-endian words

uint32_t PowerOfFive(int k) {  // k <= 13
  uint32_t p = 1;
  while (k-- > 0) p *= 5;
  return p;
}

void MultiplySmall(Big &n, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t &w : n) {
    uint64_t p = static_cast<uint64_t>(w) * factor + carry;
    w = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  if (carry) n.push_back(static_cast<uint32_t>(carry));
}

void ShiftLeft(Big &n, int bits) {
  int words = bits / 32, rest = bits % 32;
  if (rest) {
    uint32_t carry = 0;
    for (uint32_t &w : n) {
      uint32_t next = w >> (32 - rest);
      w = (w << rest) | carry;
      carry = next;
    }
    if (carry) n.push_back(carry);
  }
  n.insert(n.begin(), static_cast<size_t>(words), 0u);
}

// Divides by 10^9 in place; the remainder.
uint32_t DivideBillion(Big &n) {
  uint64_t rest = 0;
  for (size_t i = n.size(); i-- > 0;) {
    uint64_t cur = (rest << 32) | n[i];
    n[i] = static_cast<uint32_t>(cur / 1000000000u);
    rest = cur % 1000000000u;
  }
  while (!n.empty() && n.back() == 0) n.pop_back();
  return static_cast<uint32_t>(rest);
}

std::string ToDecimal(Big n) {
  std::vector<uint32_t> chunks;
  while (!n.empty()) chunks.push_back(DivideBillion(n));
  if (chunks.empty()) return "";
  std::string s = std::to_string(chunks.back());
  char part[16];
  for (size_t i = chunks.size() - 1; i-- > 0;) {
    snprintf(part, sizeof part, "%09u", chunks[i]);
    s += part;
  }
  return s;
}

void StripTrailingZeros(Decimal &d) {
  size_t n = d.digits.find_last_not_of('0');
  d.digits.erase(n == std::string::npos ? 0 : n + 1);
}

// Keeps the first `keep` digits (0 <= keep < size), rounding half to even on
// what is cut off; a carry out of the first digit raises the exponent.
Decimal Cut(const Decimal &d, size_t keep) {
  Decimal out;
  out.digits = d.digits.substr(0, keep);
  out.exponent = d.exponent;
  char next = d.digits[keep];
  bool more = d.digits.size() > keep + 1;  // no trailing zeros: anything more is nonzero
  bool odd = keep > 0 && ((out.digits[keep - 1] - '0') & 1);
  if (next > '5' || (next == '5' && (more || odd))) {
    size_t i = out.digits.size();
    while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
    if (i > 0) {
      ++out.digits[i - 1];
    } else {
      out.digits.insert(out.digits.begin(), '1');
      ++out.exponent;
    }
  }
  return out;
}

Decimal ExactDecimal(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int e2;
  if (biased == 0) {
    e2 = -1074;
  } else {
    mantissa |= uint64_t{1} << 52;
    e2 = biased - 1075;
  }
  Decimal d;
  if (mantissa == 0) return d;
  while (!(mantissa & 1)) {
    mantissa >>= 1;
    ++e2;
  }
  Big n = {static_cast<uint32_t>(mantissa), static_cast<uint32_t>(mantissa >> 32)};
  if (n.back() == 0) n.pop_back();
  int e10 = 0;
  if (e2 >= 0) {
    ShiftLeft(n, e2);
  } else {
    for (int k = -e2; k > 0; k -= 13) MultiplySmall(n, PowerOfFive(k < 13 ? k : 13));
    e10 = e2;
  }
  d.digits = ToDecimal(n);
  d.exponent = static_cast<int>(d.digits.size()) + e10;
  StripTrailingZeros(d);
  return d;
}

Decimal RoundSignificant(const Decimal &value, int count) {
  Decimal out;
  if (value.digits.empty()) {
    out.digits.assign(static_cast<size_t>(count), '0');
    return out;
  }
  if (value.digits.size() <= static_cast<size_t>(count)) {
    out = value;
  } else {
    out = Cut(value, static_cast<size_t>(count));
    out.digits.resize(static_cast<size_t>(count));  // a carry leaves one zero too many
  }
  out.digits.resize(static_cast<size_t>(count), '0');
  return out;
}

Decimal RoundPlaces(const Decimal &value, int places) {
  Decimal out;
  long keep = static_cast<long>(value.exponent) + places;  // digits before the rounding point
  if (value.digits.empty() || keep < 0) {
    out.exponent = -places;
    return out;
  }
  if (static_cast<size_t>(keep) >= value.digits.size()) {
    out.digits = value.digits;
    out.digits.resize(static_cast<size_t>(keep), '0');
    out.exponent = value.exponent;
  } else {
    out = Cut(value, static_cast<size_t>(keep));
  }
  if (out.digits.empty()) out.exponent = -places;  // rounded to zero
  return out;
}

std::string ExponentialLayout(bool negative, const Decimal &d) {
  std::string s = negative ? "-" : "";
  s += d.digits[0];
  if (d.digits.size() > 1) s.append(".").append(d.digits, 1);
  int exponent = d.digits[0] == '0' ? d.exponent : d.exponent - 1;
  s += exponent < 0 ? "E-" : "E+";
  s += std::to_string(exponent < 0 ? -exponent : exponent);
  return s;
}

// General's fixed layout of n significant digits.
std::string GeneralFixed(const Decimal &d, int places) {
  std::string s;
  bool endedEarly = false;
  if (d.exponent > 0) {
    s = d.digits.substr(0, static_cast<size_t>(d.exponent));
    if (d.digits.size() > static_cast<size_t>(d.exponent))
      s.append(".").append(d.digits, static_cast<size_t>(d.exponent));
    else
      endedEarly = true;
  } else {
    int zeros = -d.exponent < places ? -d.exponent : places;
    s.append("0.").append(static_cast<size_t>(zeros), '0').append(d.digits);
  }
  if (!endedEarly) {
    size_t end = s.find_last_not_of('0');
    s.erase(end + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// The fixed layout of |value| rounded to `places` decimals.
std::string FixedLayout(const Decimal &exact, int places) {
  Decimal n = RoundPlaces(exact, places);
  std::string digits = n.digits;
  size_t p = static_cast<size_t>(places);
  if (digits.size() <= p) digits.insert(0, p + 1 - digits.size(), '0');
  std::string s = digits.substr(0, digits.size() - p);
  if (places > 0) s.append(".").append(digits, digits.size() - p);
  return s;
}

// A ',' before each group of three digits that has a digit to its left,
// from the '.' (or the end) leftwards, up to a sign, '$' or the start.
void GroupThousands(std::string &s) {
  size_t end = s.find('.');
  if (end == std::string::npos) end = s.size();
  size_t start = end;
  while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
  for (size_t at = end; at >= start + 4; at -= 3) s.insert(at - 3, 1, ',');
}

}  // namespace

std::string FormatNumberText(WORD format, double value) {
  if (isnan(value)) return "ERROR";
  if (isinf(value)) return "OVERFLOW";
  int digits = format & WKSF_DIGITS;
  if (digits > 9) digits = 9;
  bool general = format & WKSF_GENERAL, exponential = format & WKSF_EXPONENTIAL;
  bool negative = signbit(value);
  Decimal exact = ExactDecimal(value);

  std::string body;
  bool fixedLayout = true;
  if (general || exponential) {
    if (general && digits == 0) digits = 1;
    Decimal d = RoundSignificant(exact, exponential ? digits + 1 : digits);
    if (!general) {
      body = ExponentialLayout(negative, d);
      fixedLayout = false;
    } else if (d.exponent >= 0 && digits >= d.exponent) {
      body = GeneralFixed(d, digits);
    } else {
      size_t keep = d.digits.find_last_not_of('0');
      d.digits.erase(keep == std::string::npos ? 1 : keep + 1);
      if (d.exponent < 0 && static_cast<int>(d.digits.size()) - d.exponent <= digits) {
        body = GeneralFixed(d, digits);
      } else {
        body = ExponentialLayout(negative, d);
        fixedLayout = false;
      }
    }
  } else {
    body = FixedLayout(exact, digits);
  }

  std::string s;
  if (fixedLayout) {
    if (format & WKSF_CURRENCY) s += '$';
    if (negative) s += '-';
  }
  s += body;
  if (format & WKSF_THOUSANDS) GroupThousands(s);
  if (format & WKSF_PERCENT) s += '%';
  return s;
}

std::string SheetNumberText(float value) {
  auto readsBack = [value](const std::string &text) { return strtof(text.c_str(), nullptr) == value; };
  std::string text = FormatNumberText(WKSF_DEFAULT, value);
  if (readsBack(text)) return text;
  for (WORD digits : {8, 9}) {
    text = FormatNumberText(static_cast<WORD>(WKSF_GENERAL | digits), value);
    if (readsBack(text)) return text;
  }
  return text;
}

}  // namespace reference
