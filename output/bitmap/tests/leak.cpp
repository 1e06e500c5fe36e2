// A test build of the processor that can leave memory-module blocks behind
// at its unload.

#include "win/win.h"
#include "zrmem/zrmem.h"

ZR_EXPORT void WINAPI ZrobitTestLeak(DWORD size) { MemAlloc(size); }
