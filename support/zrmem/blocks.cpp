// Thin wrappers over the platform's global and local blocks.

#include "zrmem/zrmem.h"

namespace {
constexpr DWORD kLocalLimit = 65536;
constexpr UINT kGlobalFlags = GMEM_MOVEABLE | GMEM_DDESHARE;
constexpr UINT kLocalFlags = LMEM_MOVEABLE | LMEM_ZEROINIT;
}  // namespace

HGLOBAL GlobalNew(DWORD size) { return GlobalAlloc(kGlobalFlags, size); }
LPVOID GlobalLockBlock(HGLOBAL block) { return block ? GlobalLock(block) : nullptr; }
BOOL GlobalUnlockBlock(HGLOBAL block) { return block ? GlobalUnlock(block) : FALSE; }
HGLOBAL GlobalFreeBlock(HGLOBAL block) { return block ? GlobalFree(block) : nullptr; }
HGLOBAL GlobalResize(HGLOBAL block, DWORD size) { return GlobalReAlloc(block, size, kGlobalFlags); }

HLOCAL LocalNew(DWORD size) { return size >= kLocalLimit ? nullptr : LocalAlloc(kLocalFlags, size); }
LPVOID LocalLockBlock(HLOCAL block) { return block ? LocalLock(block) : nullptr; }
void LocalUnlockBlock(HLOCAL block) {
  if (block) LocalUnlock(block);
}
void LocalFreeBlock(HLOCAL block) {
  if (block) LocalFree(block);
}
HLOCAL LocalResize(HLOCAL block, DWORD size) {
  return size >= kLocalLimit ? nullptr : LocalReAlloc(block, size, kLocalFlags);
}
