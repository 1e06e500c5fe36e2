// The frames' local-block trio.

#include "typemem/typemem.h"

LPVOID FrameLocalLock(HLOCAL block) { return LocalLock(block); }
BOOL FrameLocalUnlock(HLOCAL block) { return LocalUnlock(block); }
HLOCAL FrameLocalFree(HLOCAL block) { return LocalFree(block); }
