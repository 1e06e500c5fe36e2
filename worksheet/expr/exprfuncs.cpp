// The function library: the C library's functions with their errors read
// from errno and the floating-point flags, the Bessel functions of integer
// order with their order guarded, the generator-based randu and randn, and
// the functions defined here.

#include "expr/exprfuncs.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>

#include "expr/exprrand.h"
#include "expr/fpguard.h"

namespace {

template <typename F>
double Library(bool checked, F f, int *fault) {
  if (!checked) {
    // The quick pass reads errno once, at its end.
    *fault = 0;
    return f();
  }
  errno = 0;
  double r = f();
  *fault = LibraryFault(errno, r);
  return r;
}

double Arithmetic(bool checked, double r, int *fault) {
  *fault = checked ? ArithmeticFault() : 0;
  return r;
}

// J of order n at x: J(-n, x) = (-1)^n J(n, x) and J(n, -x) = (-1)^n J(n, x),
// so a zero of it is -0.0 for an odd order when the order or the argument
// (-0.0 too) is negative, but not both.
double SignedZero(double m, int n, double x) {
  bool odd = (static_cast<int64_t>(m) & 1) != 0;
  return odd && ((signbit(x) != 0) != (n < 0)) ? -0.0 : 0.0;
}

// At 0 the value is exact, whatever the order: J(0, 0) = 1 and every other
// order 0, with no error, as the C library answers. Far above a nonzero
// argument (|x| at most half the order, and the order above 2000) the
// value is below the smallest double: zero with its sign, an underflow as
// the library reports it, without its long recurrence.
double BesselJ(int n, double x, int *fault, bool checked) {
  double m = fabs(static_cast<double>(n));
  if (x == 0) {
    *fault = 0;
    return n == 0 ? 1.0 : SignedZero(m, n, x);
  }
  if (m > 2000 && fabs(x) <= m / 2) {
    *fault = 4;
    return SignedZero(m, n, x);
  }
  if (m > kBesselOrderMax && isfinite(x)) {
    *fault = 5;
    return NAN;
  }
  return Library(
      checked, [&] { return jn(n, x); }, fault);
}

// Y of order n at x. Far above the argument the library leaves its
// recurrence as soon as it overflows, so only large orders at large
// arguments are cut short.
double BesselY(int n, double x, int *fault, bool checked) {
  double m = fabs(static_cast<double>(n));
  if (m > kBesselOrderMax && x > m / 2 && isfinite(x)) {
    *fault = 5;
    return NAN;
  }
  return Library(
      checked, [&] { return yn(n, x); }, fault);
}

double Bessel(bool first, double a, double b, int *fault, bool checked) {
  if (!isfinite(a)) {
    *fault = 1;
    return NAN;
  }
  int n = BesselOrder(a);
  return first ? BesselJ(n, b, fault, checked) : BesselY(n, b, fault, checked);
}

}  // namespace

int BesselOrder(double a) {
  if (!(a < 2147483647.0)) return a > 0 ? INT32_MAX : 0;
  if (!(a > -2147483647.0)) return -INT32_MAX;
  return static_cast<int>(a);
}

double Function1(int opcode, double x, int *fault, bool checked) {
  switch (opcode) {
    case 64:
      return Library(
          checked, [&] { return acos(x); }, fault);
    case 65:
      return Library(
          checked, [&] { return asin(x); }, fault);
    case 66:
      return Library(
          checked, [&] { return atan(x); }, fault);
    case 67:
      return Library(
          checked, [&] { return ceil(x); }, fault);
    case 68:
      return Library(
          checked, [&] { return cos(x); }, fault);
    case 69:
      return Library(
          checked, [&] { return cosh(x); }, fault);
    case 70:
      return Library(
          checked, [&] { return exp(x); }, fault);
    case 71:
      return Arithmetic(checked, x < 0.0 ? -x : x, fault);
    case 72:
      return Library(
          checked, [&] { return floor(x); }, fault);
    case 73:
      return Library(
          checked, [&] { return log(x); }, fault);
    case 74:
      return Library(
          checked, [&] { return log10(x); }, fault);
    case 75:
      return Library(
          checked, [&] { return sin(x); }, fault);
    case 76:
      return Library(
          checked, [&] { return sinh(x); }, fault);
    case 77:
      return Library(
          checked, [&] { return sqrt(x); }, fault);
    case 78:
      return Library(
          checked, [&] { return tan(x); }, fault);
    case 79:
      return Library(
          checked, [&] { return tanh(x); }, fault);
    case 80:
      return Library(
          checked, [&] { return j0(x); }, fault);
    case 81:
      return Library(
          checked, [&] { return j1(x); }, fault);
    case 82:
      return Library(
          checked, [&] { return y0(x); }, fault);
    case 83:
      return Library(
          checked, [&] { return y1(x); }, fault);
    case 84: {
      double u = 0;
      for (int i = 0; i < 4; ++i) u = (WksRand() + u) / 32768;
      return Arithmetic(checked, x * u, fault);
    }
    case 85:
      return Arithmetic(checked, x * 0.0174532925199433, fault);
    case 86:
      return Arithmetic(checked, x * 57.29577951308232, fault);
    default:
      *fault = 0;
      return NAN;
  }
}

double Function2(int opcode, double a, double b, int *fault, bool checked) {
  switch (opcode) {
    case 87:
      return Library(
          checked, [&] { return atan2(a, b); }, fault);
    case 88:
      return Library(
          checked, [&] { return fmod(a, b); }, fault);
    case 89:
      return Library(
          checked, [&] { return pow(a, b); }, fault);
    case 90:
      return Arithmetic(checked, b < a ? a : b, fault);
    case 91:
      return Arithmetic(checked, b <= a ? b : a, fault);
    case 92:
      return Bessel(true, a, b, fault, checked);
    case 93:
      return Bessel(false, a, b, fault, checked);
    case 94: {
      long sum = 0;
      for (int i = 0; i < 12; ++i) sum += WksRand();
      return Arithmetic(checked, a + b * (static_cast<double>(sum) / 32767 - 6), fault);
    }
    default:
      *fault = 0;
      return NAN;
  }
}

LibraryFunction1 PlainFunction1(int opcode) {
  // Opcodes 64 to 83, fabs (71) aside: it keeps the sign of -0.0.
  static const LibraryFunction1 kPlain[] = {acos,  asin, atan, ceil, cos, cosh, exp, nullptr, floor, log,
                                            log10, sin,  sinh, sqrt, tan, tanh, j0,  j1,      y0,    y1};
  if (opcode < 64 || opcode >= 64 + static_cast<int>(sizeof kPlain / sizeof kPlain[0])) return nullptr;
  return kPlain[opcode - 64];
}

LibraryFunction2 PlainFunction2(int opcode) {
  switch (opcode) {
    case 87:
      return atan2;
    case 88:
      return fmod;
    case 89:
      return pow;
    default:
      return nullptr;
  }
}

bool PlainFunctionUsesX87(int opcode) {
#if defined(__x86_64__) && defined(__GLIBC__)
  return PlainFunction1(opcode) == nullptr && PlainFunction2(opcode) == nullptr;
#else
  (void)opcode;
  return true;
#endif
}
