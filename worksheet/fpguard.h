// The floating-point state of an evaluation. Exceptions stay masked: a
// fault is read from the <cfenv> flags (and, for the math library's
// functions, errno) after each operation, and the caller's whole state -
// rounding mode, masks and raised flags - is put back afterwards. No
// signal handler is involved.
#pragma once

#include <fenv.h>

// For its lifetime: the default environment (round to nearest, every
// exception masked, no flag raised); the caller's environment again at the end.
class FloatGuard {
 public:
  FloatGuard();
  ~FloatGuard();
  FloatGuard(const FloatGuard &) = delete;
  FloatGuard &operator=(const FloatGuard &) = delete;

 private:
  fenv_t saved_;
};

// The flags arithmetic faults raise.
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// An arithmetic operation's fault from the flags raised since they were
// last clear: 0x83 divide by zero, 0x84 overflow, 0x85 underflow, or 0.
int ArithmeticFault();
// A math library function's fault from the errno it left (cleared before
// the call) and the flags it raised: 1 domain, 2 singularity (a pole), 3
// overflow, 4 underflow, or 0. Flags without errno are no fault: the
// library raises them on the way to results it does not report (exp(-709)
// underflows to a number it returns as valid). The flags are cleared.
int LibraryFault(int error, double result);
