// A test build of the processor that can hold a memory-module block past
// its detach, where the unload check sees it. A size of 0 frees it.

#include "win/win.h"
#include "zrmem/zrmem.h"

namespace {
void *gHeld = nullptr;
}  // namespace

ZR_EXPORT void WINAPI ZrobitTestLeak(DWORD size) {
  if (gHeld) MemFree(gHeld);
  gHeld = size ? MemAlloc(size) : nullptr;
}
