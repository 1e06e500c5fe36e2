// Number formats.
//
// Digits are exact: a number is rounded on its exact binary value, ties to
// the even digit (2.5 in Fixed 0 is "2", 0.125 in Fixed 2 is "0.12"), with
// every digit an integer part has. Zero has the exponent 0, so it shows as
// 0E+0 in the exponential layout. General with a digit count of 0 shows one
// significant digit. An infinite value shows as "OVERFLOW" and a value that
// is not a number as "ERROR", the worksheet's words for them.

#include "format/numformat.h"

#include <math.h>
#include <string.h>

#include "format/digits.h"
#include "textcopy.h"

namespace {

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

int FormatNumber(char *buffer, int size, WORD format, double value) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string text = FormatNumberText(format, value);
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), text.c_str()));
}
