// The global store.

#include "cells/globalstore.h"

#include <string.h>

#include "report.h"

namespace {

const char kModule[] = "wksutil";

// The block is non-null exactly while the store is open, and it stays locked all that time, so
// data remains a usable address between calls. A successful open resets used.
struct Store {
  HGLOBAL block;
  unsigned char *data;
  DWORD capacity;
  DWORD used;
  DWORD step;
};
Store gStore;

}  // namespace

int OpenGlobalStore(DWORD initialSize, DWORD growthStep) {
  if (gStore.block) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (initialSize >= kGlobalStoreLimit) initialSize = kGlobalStoreLimit - 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, initialSize);
  if (block == nullptr) {
    WKS_NO_MEMORY(kModule, "OpenGlobalStore");
    return 0;
  }
  gStore.block = block;
  gStore.data = static_cast<unsigned char *>(GlobalLock(block));
  gStore.capacity = initialSize;
  gStore.used = 0;
  gStore.step = growthStep;
  return 1;
}

int GlobalStore(const void *data, WORD length) {
  if (gStore.block == nullptr || (length > 0 && data == nullptr)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  // This cannot wrap: used stays below 65,536 and length is a WORD.
  DWORD needed = gStore.used + length;
  if (needed > gStore.capacity) {
    // One growth step at a time, up to the 64 KB limit; a store that cannot
    // grow (a step of 0) fails as a full one does.
    DWORD capacity = gStore.capacity;
    // With capacity 1,000, a step of 500 and 1,600 bytes needed, this passes 1,500 and stops at
    // 2,000. The sum is kept in a local, so refusing here leaves the store as it was.
    while (capacity < needed) {
      if (gStore.step == 0 || capacity + gStore.step >= kGlobalStoreLimit) return 0;
      capacity += gStore.step;
    }
    // Unlocked so that the block may move while it grows, which makes the old data pointer stale.
    // When growth fails the old block still exists with its contents, so it is locked again and
    // the store stays open.
    GlobalUnlock(gStore.block);
    HGLOBAL block = GlobalReAlloc(gStore.block, capacity, GMEM_MOVEABLE);
    if (block == nullptr) {
      gStore.data = static_cast<unsigned char *>(GlobalLock(gStore.block));
      WKS_NO_MEMORY(kModule, "GlobalStore");
      return 0;
    }
    gStore.block = block;
    gStore.data = static_cast<unsigned char *>(GlobalLock(block));
    gStore.capacity = capacity;
  }
  if (length) memcpy(gStore.data + gStore.used, data, length);
  gStore.used = needed;
  return 1;
}

HGLOBAL CloseGlobalStore() {
  if (gStore.block == nullptr) {
    WKS_INTERNAL(kModule);
    return nullptr;
  }
  GlobalUnlock(gStore.block);
  HGLOBAL block = GlobalReAlloc(gStore.block, gStore.used, GMEM_MOVEABLE);
  if (block == nullptr) block = gStore.block;  // a block that cannot shrink is handed over as it is
  // The caller owns the handle from here on. Forgetting it keeps a later DiscardGlobalStore from
  // freeing it; used is left alone for GlobalStoreSize.
  gStore.block = nullptr;
  gStore.data = nullptr;
  gStore.capacity = 0;
  return block;
}

int DiscardGlobalStore() {
  if (gStore.block) {
    GlobalUnlock(gStore.block);
    GlobalFree(gStore.block);
    gStore.block = nullptr;
    gStore.data = nullptr;
    gStore.capacity = 0;
    gStore.used = 0;
  }
  return 1;
}

DWORD GlobalStoreSize() { return gStore.used; }
