// The memory module.
//
// A guarded block is {u32 size, u32 0xA55AA55A} + user data + {0xC1, 0x23}.
// A block whose guard word or size word is wrong is reported and then left
// alone: it is not freed, copied or resized, since its size can no longer
// be trusted.
//
// Every block this copy gives out is kept in its table of live blocks, by
// its address, and a pointer that is not in it is never read: a second
// free of a block, or a pointer that was never ours, is reported as a
// damaged guard (guarded) or refused (plain) while no live block of this
// copy has that address. What the table cannot see is a second free after
// the heap has handed the same address to a new block of this copy: the
// address is then that block's, and the free frees it. A caller's stale
// pointer is told from a live one only by its address.

#include "zrmem/zrmem.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

constexpr uint32_t kGuardWord = 0xA55AA55A;
constexpr DWORD kGuardBytes = 10;
constexpr BYTE kTrailer1 = 0xC1, kTrailer2 = 0x23;

DWORD gGuards = 0;
MemHook gHook = nullptr;
DWORD gTotal = 0;
// Blocks of this copy now live, by the address the caller holds. The total
// alone cannot tell whether any is: a plain block of 0 bytes adds nothing
// to it. An open-addressed table of the addresses, at most half full, with
// linear probing: a block's entry costs no allocation of its own.
class LiveBlocks {
 public:
  // The table goes with the module; a call after that (a library freeing
  // its blocks at an exit-time detach) finds it empty.
  ~LiveBlocks() {
    free(slots_);
    slots_ = nullptr;
    capacity_ = count_ = 0;
  }
  bool Contains(const void *p) const { return capacity_ != 0 && slots_[Find(p)] == p; }
  bool Empty() const { return count_ == 0; }
  // False when the table cannot grow. A block put in after one was taken
  // out never needs to grow it.
  bool Insert(const void *p) {
    if ((count_ + 1) * 2 > capacity_ && !Grow()) return false;
    size_t i = Find(p);
    if (slots_[i] == nullptr) {
      slots_[i] = p;
      ++count_;
    }
    return true;
  }
  void Erase(const void *p) {
    if (capacity_ == 0) return;
    size_t i = Find(p);
    if (slots_[i] != p) return;
    // Later entries of the probe run move back over the hole, so each stays
    // reachable from its home slot.
    const size_t mask = capacity_ - 1;
    for (size_t j = (i + 1) & mask; slots_[j] != nullptr; j = (j + 1) & mask) {
      size_t home = Home(slots_[j]);
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = nullptr;
    --count_;
  }

 private:
  size_t Home(const void *p) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (capacity_ - 1);
  }
  // The slot holding p, or the empty one where its search ends.
  size_t Find(const void *p) const {
    const size_t mask = capacity_ - 1;
    size_t i = Home(p);
    while (slots_[i] != nullptr && slots_[i] != p) i = (i + 1) & mask;
    return i;
  }
  bool Grow() {
    const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto *fresh = static_cast<const void **>(calloc(capacity, sizeof(void *)));
    if (fresh == nullptr) return false;
    const void **old = slots_;
    const size_t oldCapacity = capacity_;
    slots_ = fresh;
    capacity_ = capacity;
    for (size_t k = 0; k < oldCapacity; ++k) {
      if (old[k] == nullptr) continue;
      size_t i = Home(old[k]);
      while (slots_[i] != nullptr) i = (i + 1) & (capacity_ - 1);
      slots_[i] = old[k];
    }
    free(old);
    return true;
  }

  const void **slots_ = nullptr;
  size_t capacity_ = 0;
  size_t count_ = 0;
};
LiveBlocks gLive;

bool IsLive(const void *block) { return gLive.Contains(block); }

// False when the table cannot grow; the block is then not given out.
bool Enter(const void *block) { return gLive.Insert(block); }

BYTE *Header(void *block) { return static_cast<BYTE *>(block) - 8; }

uint32_t Read32(const BYTE *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

void Write32(BYTE *p, uint32_t v) { memcpy(p, &v, 4); }

// Checks a guarded block; reports each damaged part with the lines given.
// False when the guard word is wrong.
void *HeapGet(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }
DWORD HeapBytes(const void *p) { return static_cast<DWORD>(HeapSize(GetProcessHeap(), 0, p)); }

bool Check(void *block, int guardLine, int trailer1Line, int trailer2Line, DWORD *size) {
  if (!IsLive(block)) {
    MemReport(guardLine);
    return false;
  }
  BYTE *h = Header(block);
  // The size word must match what the heap holds for the block: a damaged
  // one would send the trailer check, a copy or a free astray.
  if (Read32(h + 4) != kGuardWord || Read32(h) != HeapBytes(h) - kGuardBytes) {
    MemReport(guardLine);
    return false;
  }
  *size = Read32(h);
  BYTE *end = static_cast<BYTE *>(block) + *size;
  if (end[0] != kTrailer1) MemReport(trailer1Line);
  if (end[1] != kTrailer2) MemReport(trailer2Line);
  return true;
}

void *GuardedAlloc(DWORD size) {
  if (size > UINT32_MAX - kGuardBytes) return nullptr;  // would wrap with the guards
  BYTE *p = static_cast<BYTE *>(HeapGet(size_t{size} + kGuardBytes));
  if (p == nullptr) return nullptr;
  if (!Enter(p + 8)) {
    HeapFree(GetProcessHeap(), 0, p);
    return nullptr;
  }
  gTotal += HeapBytes(p);
  Write32(p, size);
  Write32(p + 4, kGuardWord);
  p[8 + size] = kTrailer1;
  p[8 + size + 1] = kTrailer2;
  return p + 8;
}

// Frees a guarded block that has been checked.
void Release(void *block) {
  BYTE *h = Header(block);
  Write32(h + 4, 0);
  gTotal -= HeapBytes(h);
  gLive.Erase(block);
  HeapFree(GetProcessHeap(), 0, h);
}

void GuardedFree(void *block) {
  DWORD size;
  if (Check(block, kMemFreeGuard, kMemFreeTrailer1, kMemFreeTrailer2, &size)) Release(block);
}

}  // namespace

DWORD MemSetDebug(DWORD guards, MemHook hook) {
  gHook = hook;
  if (gLive.Empty()) gGuards = guards;
  return gGuards;
}

void *MemAlloc(DWORD size) {
  if (gGuards) return GuardedAlloc(size);
  void *p = HeapGet(size);
  if (p == nullptr) return nullptr;
  if (!Enter(p)) {
    HeapFree(GetProcessHeap(), 0, p);
    return nullptr;
  }
  gTotal += HeapBytes(p);
  return p;
}

void MemFree(void *block) {
  if (block == nullptr) return;
  if (gGuards) return GuardedFree(block);
  if (!IsLive(block)) {
    MemReport(kMemFreeGuard);
    return;
  }
  gTotal -= HeapBytes(block);
  gLive.Erase(block);
  HeapFree(GetProcessHeap(), 0, block);
}

void *MemRealloc(void *block, DWORD size) {
  if (block == nullptr) return MemAlloc(size);
  if (size == 0) {
    MemFree(block);
    return nullptr;
  }
  if (gGuards) {
    DWORD old;
    if (!Check(block, kMemSizeGuard, kMemSizeTrailer1, kMemSizeTrailer2, &old)) return nullptr;
    void *fresh = GuardedAlloc(size);
    if (fresh == nullptr) return nullptr;
    memcpy(fresh, block, old < size ? old : size);
    Release(block);
    return fresh;
  }
  if (!IsLive(block)) {
    MemReport(kMemSizeGuard);
    return nullptr;
  }
  DWORD old = HeapBytes(block);
  void *p = HeapReAlloc(GetProcessHeap(), 0, block, size);
  if (p == nullptr) return nullptr;
  // Taken out first, the new address finds room without the table growing.
  gLive.Erase(block);
  gLive.Insert(p);
  gTotal = gTotal - old + HeapBytes(p);
  return p;
}

DWORD MemSize(void *block) {
  if (block == nullptr) return 0;
  if (!gGuards) {
    if (IsLive(block)) return HeapBytes(block);
    MemReport(kMemSizeGuard);
    return 0;
  }
  DWORD size;
  return Check(block, kMemSizeGuard, kMemSizeTrailer1, kMemSizeTrailer2, &size) ? size : 0;
}

DWORD MemTotal() { return gTotal; }

void *MemDup(void *block) {
  if (block == nullptr) return nullptr;
  DWORD size;
  if (gGuards) {
    if (!Check(block, kMemSizeGuard, kMemSizeTrailer1, kMemSizeTrailer2, &size)) return nullptr;
  } else {
    if (!IsLive(block)) {
      MemReport(kMemSizeGuard);
      return nullptr;
    }
    size = HeapBytes(block);
  }
  void *copy = MemAlloc(size);
  if (copy) memcpy(copy, block, size);
  return copy;
}

void MemCopy(void *destination, const void *source, DWORD count) {
  if (count) memmove(destination, source, count);
}

void MemFill(void *block, BYTE value, DWORD count) {
  if (count) memset(block, value, count);
}

int MemReport(int line) {
  if (gHook) gHook("zrmem", line);
  return 0;
}
