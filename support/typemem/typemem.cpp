// The typeface manager's memory wrappers.

#include "typemem/typemem.h"

#include "zrmem/zrmem.h"

namespace {
constexpr DWORD kLocalLimit = 65536;
constexpr UINT kLocalReallocFlags = LMEM_ZEROINIT;  // not moveable: a locked block stays put
}  // namespace

void *TypeMgrAlloc(DWORD size) { return MemAlloc(size); }
void TypeMgrFree(void *block) { MemFree(block); }
void TypeMgrRelease(void *block) { TypeMgrFree(block); }
void *TypeMgrRealloc(void *block, DWORD size) { return MemRealloc(block, size); }

HGLOBAL TypeGlobalAlloc(DWORD size) { return GlobalNew(size); }
LPVOID TypeGlobalLock(HGLOBAL block) { return GlobalLock(block); }
BOOL TypeGlobalUnlock(HGLOBAL block) { return GlobalUnlock(block); }
HGLOBAL TypeGlobalFree(HGLOBAL block) { return GlobalFree(block); }
HGLOBAL TypeGlobalRealloc(HGLOBAL block, DWORD size) { return GlobalResize(block, size); }

HLOCAL LocalBlockAlloc(DWORD size) { return LocalNew(size); }
LPVOID LocalBlockLock(HLOCAL block) { return LocalLock(block); }
BOOL LocalBlockUnlock(HLOCAL block) { return LocalUnlock(block); }
HLOCAL LocalBlockFree(HLOCAL block) { return LocalFree(block); }
HLOCAL LocalBlockRealloc(HLOCAL block, DWORD size) {
  return size >= kLocalLimit ? nullptr : LocalReAlloc(block, size, kLocalReallocFlags);
}
