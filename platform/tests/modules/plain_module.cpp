// A module for the loader's tests without DllMain and without resources.

#include "win/types.h"

ZR_EXPORT int KpValue(void) { return 42; }
