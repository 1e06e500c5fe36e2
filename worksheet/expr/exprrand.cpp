// The pseudo-random generator.

#include "expr/exprrand.h"

namespace {
thread_local uint32_t tState = 1;
}

int WksRand() {
  tState = tState * 214013u + 2531011u;
  return static_cast<int>((tState >> 16) & 0x7FFF);
}

uint32_t WksRandState() { return tState; }
void SetWksRandState(uint32_t state) { tState = state; }
