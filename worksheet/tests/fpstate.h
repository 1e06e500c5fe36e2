// The floating-point state a caller may leave behind, set and read whole,
// for the tests that check an evaluation gives it back unchanged.
#pragma once

#if defined(__x86_64__)
#include <fenv.h>
#include <xmmintrin.h>

// The x87 environment and the SSE control and status, as a caller may
// leave them: x87 precision and rounding of its own, x87 and SSE flags up.
struct CallerState {
  unsigned short x87Control;
  unsigned short x87Flags;
  unsigned mxcsr;
};

inline void EnterState(const CallerState &state) {
  fenv_t env;
  fegetenv(&env);
  env.__control_word = state.x87Control;
  env.__status_word = static_cast<unsigned short>((env.__status_word & ~0x3F) | state.x87Flags);
  env.__mxcsr = state.mxcsr;
  fesetenv(&env);
}

// What of the environment an evaluation must give back: the x87 control,
// status and tag words (the register stack) and the SSE control and status.
struct WholeState {
  unsigned short control, status, tags;
  unsigned mxcsr;
  bool operator==(const WholeState &) const = default;
};

inline WholeState Whole() {
  fenv_t env;
  fegetenv(&env);
  return {env.__control_word, env.__status_word, env.__tags, _mm_getcsr()};
}
#endif
