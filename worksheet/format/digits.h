// Exact decimal digits of a double, rounded half to even on its exact
// binary value.
#pragma once

// A magnitude as 0.D1D2...Dn times 10 to the power `exponent`, or, for the
// digits of an integer (PlaceDigits), the integer's digits.
struct Decimal {
  // Every integer digit of the largest double (309) and 9 decimals.
  static constexpr int kMax = 320;
  char digits[kMax];
  int count = 0;
  int exponent = 0;
};

// `count` (1 to 10) significant digits of the finite magnitude (0 or
// more), rounded half to even: `count` digits, zeros with exponent 0 for
// zero; a carry out of the first digit raises the exponent.
void SignificantDigits(double magnitude, int count, Decimal *out);

// The digits of the integer magnitude x 10^places (places 0 to 9), rounded
// half to even, without leading zeros: none for zero. The exponent is the
// count less `places`.
void PlaceDigits(double magnitude, int places, Decimal *out);
