// The cell store's memory.

#include "cells/memory.h"

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
int gSkip = 0;
int gFail = 0;
}  // namespace

// Skips are used up only while failures are pending. After WksFailAllocations(2, 1) two calls
// return false, the third true, and later ones false again.
bool WksAllocationFails() {
  if (gFail == 0) return false;
  if (gSkip > 0) {
    --gSkip;
    return false;
  }
  --gFail;
  return true;
}

void WksFailAllocations(int skip, int count) {
  gSkip = skip > 0 ? skip : 0;
  gFail = count > 0 ? count : 0;
}

// A request for 0 bytes becomes 1, so null can only mean failure.
void *WksAlloc(size_t bytes) { return WksAllocationFails() ? nullptr : malloc(bytes ? bytes : 1); }

void *WksAllocZeroed(size_t bytes) { return WksAllocationFails() ? nullptr : calloc(1, bytes ? bytes : 1); }

// On null the old block is untouched and still the caller's to free.
void *WksRealloc(void *block, size_t bytes) {
  return WksAllocationFails() ? nullptr : realloc(block, bytes ? bytes : 1);
}

void WksFree(void *block) { free(block); }

void *WksMapAligned(size_t bytes) {
  // Map twice the size and give back what lies outside the aligned part.
  size_t span = bytes * 2;
  void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  // Rounds up to a multiple of bytes. For 0x10000 bytes mapped at 0x12000, aligned is 0x20000:
  // 0xE000 bytes go back in front and 0x2000 behind.
  uintptr_t aligned = (start + bytes - 1) & ~(static_cast<uintptr_t>(bytes) - 1);
  if (aligned > start) munmap(p, aligned - start);
  uintptr_t end = start + span;
  if (end > aligned + bytes) munmap(reinterpret_cast<void *>(aligned + bytes), end - (aligned + bytes));
  return reinterpret_cast<void *>(aligned);
}

void WksPopulate(void *block, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  // The whole pages within the block.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, leaving out pages shared with neighbouring memory. With
  // 4,096-byte pages, 10,000 bytes at 5,000 give 8,192 to 12,288; a block covering no whole page
  // is skipped.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (block && end > start)
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);  // an older system refuses: nothing lost
#else
  (void)block, (void)bytes;
#endif
}

void WksPopulateLarge(void *block, size_t bytes) {
  if (bytes >= kPopulateBytes) WksPopulate(block, bytes);
}

void WksUnmap(void *block, size_t bytes) {
  if (block) munmap(block, bytes);
}
