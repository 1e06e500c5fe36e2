// The floating-point guard of an evaluation.
//
// Of the worksheet's math error types, these cannot occur on this platform:
// 6 (partial loss of precision: the C library never reports it; 5 only
// stands for the Bessel orders the function library will not compute,
// exprfuncs.h), 0x82
// (denormal operand: no flag of <cfenv> shows it), 0x86 (inexact: ignored,
// nearly every operation raises it), 0x87 and 0x88 (no emulated
// instructions; a square root of a negative number is the library's domain
// error), 0x8A and 0x8B (double arithmetic runs in SSE registers, with no
// register stack to overflow) and 0x8C (no signal is raised). A result that
// is not a number is reported as 0x81 by the evaluator, not from the
// invalid flag, which stays masked.

#include "expr/fpguard.h"

#include <errno.h>
#include <math.h>

#if defined(__x86_64__)

void FloatGuard::RestoreX87() const { fpguard::RestoreX87Flags(x87_); }

void fpguard::RestoreX87Flags(unsigned short status) {
  // A library function raised x87 flags: the caller's come back.
  fenv_t env;
  fegetenv(&env);
  env.__status_word = static_cast<unsigned short>((env.__status_word & ~kFlagBits) | (status & kFlagBits));
  fesetenv(&env);
}

#else

FloatGuard::FloatGuard(bool calls) : whole_(true), calls_(calls) {
  fegetenv(&saved_);
  fesetenv(FE_DFL_ENV);
}

FloatGuard::~FloatGuard() { fesetenv(&saved_); }

bool FloatGuard::FaultRaised() const { return fetestexcept(kFaultFlags) != 0; }

void FloatGuard::RestoreX87() const {}

void FloatGuard::ClearFaults() { feclearexcept(kFaultFlags); }

#endif

int ArithmeticFault() {
#if defined(__x86_64__)
  int raised = static_cast<int>(_mm_getcsr()) & kFaultFlags;
#else
  int raised = fetestexcept(kFaultFlags);
#endif
  if (raised == 0) return 0;
  return (raised & FE_DIVBYZERO) ? 0x83 : (raised & FE_OVERFLOW) ? 0x84 : 0x85;
}

int LibraryFault(int error, double result) {
  int raised = fetestexcept(kFaultFlags);
  if (raised) feclearexcept(kFaultFlags);
  if (error == EDOM) return 1;
  if (error != ERANGE) return 0;
  if (raised & FE_DIVBYZERO) return 2;
  if (raised & FE_OVERFLOW) return 3;
  if (raised & FE_UNDERFLOW) return 4;
  return fabs(result) > 1.0 ? 3 : 4;
}
