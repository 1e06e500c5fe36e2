// The memory module: the heap with a running total and optional guards
// around each block, and thin wrappers over global and local blocks. Every
// library that links it has its own copy, with its own switch and total.
#pragma once

#include "win/kernel.h"

// Called with the module name "zrmem" and the line of a failed guard check.
typedef void (*MemHook)(const char *module, int line);

// Sets the guard switch and the hook. The switch changes only while no
// block of this copy is live (a guarded block freed unguarded, or the
// reverse, would corrupt the heap); the hook is always taken. Returns the
// switch in force.
DWORD MemSetDebug(DWORD guards, MemHook hook);
void *MemAlloc(DWORD size);
void MemFree(void *block);
// Size 0 frees the block and answers null. On failure the old block stays
// as it was and null is answered.
void *MemRealloc(void *block, DWORD size);
// The user size; 0 for a block whose guard word is damaged.
DWORD MemSize(void *block);
DWORD MemTotal();
void *MemDup(void *block);
void MemCopy(void *destination, const void *source, DWORD count);
void MemFill(void *block, BYTE value, DWORD count);
int MemReport(int line);

// Guard check lines.
enum : int {
  kMemFreeGuard = 203,
  kMemFreeTrailer1 = 208,
  kMemFreeTrailer2 = 209,
  kMemSizeGuard = 369,
  kMemSizeTrailer1 = 374,
  kMemSizeTrailer2 = 375,
};

// Block wrappers.
HGLOBAL GlobalNew(DWORD size);  // movable, shareable
LPVOID GlobalLockBlock(HGLOBAL block);
BOOL GlobalUnlockBlock(HGLOBAL block);
HGLOBAL GlobalFreeBlock(HGLOBAL block);
HGLOBAL GlobalResize(HGLOBAL block, DWORD size);
HLOCAL LocalNew(DWORD size);  // movable, zero-filled, below 64 KB
LPVOID LocalLockBlock(HLOCAL block);
void LocalUnlockBlock(HLOCAL block);
void LocalFreeBlock(HLOCAL block);
HLOCAL LocalResize(HLOCAL block, DWORD size);  // new bytes zero-filled, below 64 KB
