// The expression language's pseudo-random generator: a linear congruence
// of 32 bits whose results are bits 16 to 30, 0 to 32767. Every thread has
// its own state, which starts at 1 and is never seeded, so each thread's
// sequence starts the same way in every process.
#pragma once

#include <stdint.h>

int WksRand();
// The calling thread's state, for tests.
uint32_t WksRandState();
void SetWksRandState(uint32_t state);
