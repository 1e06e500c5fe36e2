// The floating-point state of an evaluation. Exceptions stay masked: a
// fault is read from the <cfenv> flags (and, for the math library's
// functions, errno) after each operation, and the caller's whole state -
// rounding mode, masks and raised flags - is put back afterwards. No
// signal handler is involved.
#pragma once

#include <fenv.h>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// The flags arithmetic faults raise.
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// For its lifetime: round to nearest, every exception masked, no fault
// flag raised; the caller's environment again at the end. When the caller's
// control settings are the default ones already (the usual case), only its
// fault flags are put aside and its status put back; otherwise the whole
// environment is saved, reset and restored. The x87 unit matters only to
// library functions: without `calls` it is not looked at.
class FloatGuard {
 public:
  explicit FloatGuard(bool calls);
  ~FloatGuard();
  FloatGuard(const FloatGuard &) = delete;
  FloatGuard &operator=(const FloatGuard &) = delete;

  // A fault flag of this build's arithmetic (SSE) is up. The x87 flags are
  // left out: only library functions use that unit, and their faults are
  // read from errno.
  bool FaultRaised() const;
  // A second, checked pass runs: the fault flags are cleared.
  void ClearFaults();

 private:
  void RestoreX87() const;

  bool whole_;  // the whole environment was saved and reset
  bool calls_;
  unsigned csr_ = 0;        // SSE control and status
  unsigned short x87_ = 0;  // x87 status word
  fenv_t saved_;
};

#if defined(__x86_64__)

namespace fpguard {
constexpr unsigned kSseDefault = 0x1F80;        // every exception masked, round to nearest, no flush to zero
constexpr unsigned short kX87Default = 0x037F;  // every exception masked, round to nearest, extended precision
constexpr unsigned kFlagBits = 0x3F;            // the six exception flags, alike in both status words

// The SSE control and status `csr` back, written only when they changed:
// a write waits for the floating-point work before it and holds back the
// work after it, where a read does not.
inline void RestoreSse(unsigned csr) {
  if (_mm_getcsr() != csr) _mm_setcsr(csr);
}

inline unsigned short X87Control() {
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

inline unsigned short X87Status() {
  unsigned short sw;
  __asm__ volatile("fnstsw %0" : "=a"(sw));
  return sw;
}

// The x87 exception flags of `status` back, the rest of the environment
// as it is.
void RestoreX87Flags(unsigned short status);
}  // namespace fpguard

inline FloatGuard::FloatGuard(bool calls) : calls_(calls) {
  using namespace fpguard;
  csr_ = _mm_getcsr();
  whole_ = (csr_ & ~kFlagBits) != kSseDefault;
  if (calls && !whole_) {
    x87_ = X87Status();
    whole_ = X87Control() != kX87Default || (x87_ & kFaultFlags);
  }
  if (!whole_) {
    if (csr_ & kFaultFlags) _mm_setcsr(csr_ & ~static_cast<unsigned>(kFaultFlags));
    return;
  }
  fegetenv(&saved_);
  fesetenv(FE_DFL_ENV);
}

inline FloatGuard::~FloatGuard() {
  if (whole_) {
    fesetenv(&saved_);
    return;
  }
  fpguard::RestoreSse(csr_);
  if (calls_ && ((fpguard::X87Status() ^ x87_) & fpguard::kFlagBits) != 0) RestoreX87();
}

inline bool FloatGuard::FaultRaised() const { return (_mm_getcsr() & kFaultFlags) != 0; }

// Without calls only the SSE flags are ours; the x87 ones stay the caller's.
inline void FloatGuard::ClearFaults() {
  if (calls_ || whole_)
    feclearexcept(kFaultFlags);
  else
    _mm_setcsr(_mm_getcsr() & ~static_cast<unsigned>(kFaultFlags));
}

#endif

// An arithmetic operation's fault from the flags raised since they were
// last clear: 0x83 divide by zero, 0x84 overflow, 0x85 underflow, or 0.
// Double arithmetic runs on SSE, so on x86-64 its flags are read there.
int ArithmeticFault();
// A math library function's fault from the errno it left (cleared before
// the call) and the flags it raised: 1 domain, 2 singularity (a pole), 3
// overflow, 4 underflow, or 0. Flags without errno are no fault: the
// library raises them on the way to results it does not report (exp(-709)
// underflows to a number it returns as valid). The flags are cleared.
int LibraryFault(int error, double result);
