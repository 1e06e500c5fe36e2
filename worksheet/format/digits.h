// Exact decimal digits of a double, and their rounding half to even.
#pragma once

#include <string>

// A magnitude as 0.D1D2... times 10 to the power `exponent`; no trailing
// zero digits, and no digits at all for zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The exact decimal value of a finite double's magnitude.
Decimal ExactDecimal(double value);
// `count` (1 or more) significant digits, rounded half to even on the exact
// value; zero gives `count` zeros with exponent 0.
Decimal RoundSignificant(const Decimal &value, int count);
// The digits of the integer |value| x 10^places, rounded half to even on
// the exact value; empty for zero. Its exponent is its length - places.
Decimal RoundPlaces(const Decimal &value, int places);
