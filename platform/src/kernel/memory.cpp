// Memory: the process heap with an exact size query, and global and local
// blocks, fixed or movable, with lock counts. As on Windows, threads of the
// host may call any of them at once: one lock guards the block tables.

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

using namespace zrwin;

namespace {

// ---- Heap: each block is preceded by a 16-byte header holding its size.

constexpr size_t kHeapHeader = 16;
int gProcessHeap;
std::atomic<int> gLiveHeapBlocks{0};

void *HeapBlockAlloc(size_t bytes, bool zero) {
  if (bytes > SIZE_MAX - kHeapHeader) return nullptr;
  auto *p = static_cast<unsigned char *>(zero ? calloc(1, bytes + kHeapHeader) : malloc(bytes + kHeapHeader));
  if (p == nullptr) return nullptr;
  memcpy(p, &bytes, sizeof bytes);
  ++gLiveHeapBlocks;
  return p + kHeapHeader;
}

size_t HeapBlockSize(const void *block) {
  size_t n;
  memcpy(&n, static_cast<const unsigned char *>(block) - kHeapHeader, sizeof n);
  return n;
}

// ---- Global and local blocks.

struct Block {
  bool local;
  bool fixed;
  UINT flags;
  size_t size;
  int locks;
  unsigned char *data;
};

constexpr size_t kLocalLimit = 65536;  // a local block stays below 64 KB

struct Blocks {
  std::mutex lock;                            // held by every call that reads or changes the tables
  std::unordered_map<HANDLE, Block> live;     // by handle
  std::unordered_map<void *, HANDLE> byData;  // data address -> handle
};

Blocks &State() {
  static Blocks *s = new Blocks;
  return *s;
}

Block *Find(HANDLE h, bool local) {
  auto &live = State().live;
  auto it = live.find(h);
  if (it == live.end() || it->second.local != local) return nullptr;
  return &it->second;
}

// A fixed block's handle is its data address; a movable block's handle is
// a separate token that stays the same when its data moves.
HANDLE Allocate(bool local, UINT flags, SIZE_T bytes) {
  std::lock_guard<std::mutex> held(State().lock);
  // Every call is counted, one refused for its size as well.
  if (FailThisCall(local ? ZRTEST_FAIL_LOCAL : ZRTEST_FAIL_GLOBAL) || (local && bytes >= kLocalLimit)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto *data =
      static_cast<unsigned char *>((flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1));
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool fixed = !(flags & GMEM_MOVEABLE);
  HANDLE h = fixed ? static_cast<HANDLE>(data) : static_cast<HANDLE>(new char);
  State().live[h] = Block{local, fixed, flags, bytes, 0, data};
  State().byData[data] = h;
  return h;
}

HANDLE Reallocate(bool local, HANDLE h, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = Find(h, local);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    return h;
  }
  if (FailThisCall(local ? ZRTEST_FAIL_LOCAL : ZRTEST_FAIL_GLOBAL) || (local && bytes >= kLocalLimit)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A block may move when it is movable and unlocked, or when the caller
  // allows it with the moveable flag; otherwise it can only shrink in place.
  bool mayMove = (!b->fixed && b->locks == 0) || (flags & GMEM_MOVEABLE);
  if (bytes > b->size && !mayMove) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  unsigned char *data = b->data;
  if (bytes > b->size || bytes == 0 || mayMove) {
    data = static_cast<unsigned char *>(realloc(b->data, bytes ? bytes : 1));
    if (data == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  if ((flags & GMEM_ZEROINIT) && bytes > b->size) memset(data + b->size, 0, bytes - b->size);
  Blocks &s = State();
  Block moved = *b;
  moved.size = bytes;
  moved.data = data;
  s.byData.erase(b->data);
  HANDLE nh = h;
  if (moved.fixed && data != static_cast<unsigned char *>(h)) {
    s.live.erase(h);
    nh = data;
  }
  s.live[nh] = moved;
  s.byData[data] = nh;
  return nh;
}

LPVOID Lock(bool local, HANDLE h) {
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = h ? Find(h, local) : nullptr;
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!b->fixed && b->locks < 255) ++b->locks;
  return b->data;
}

BOOL Unlock(bool local, HANDLE h) {
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = h ? Find(h, local) : nullptr;
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->fixed || b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --b->locks;
  SetLastError(ERROR_SUCCESS);
  return b->locks > 0;
}

HANDLE Free(bool local, HANDLE h) {
  if (h == nullptr) return nullptr;
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = Find(h, local);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  Blocks &s = State();
  s.byData.erase(b->data);
  free(b->data);
  bool fixed = b->fixed;
  s.live.erase(h);
  if (!fixed) delete static_cast<char *>(h);
  return nullptr;
}

SIZE_T Size(bool local, HANDLE h) {
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = h ? Find(h, local) : nullptr;
  return b ? b->size : 0;
}

UINT Flags(bool local, HANDLE h) {
  std::lock_guard<std::mutex> held(State().lock);
  Block *b = h ? Find(h, local) : nullptr;
  if (b == nullptr) return GMEM_INVALID_HANDLE;
  return static_cast<UINT>(b->locks) | (b->flags & GMEM_DISCARDABLE);
}

}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap(void) { return &gProcessHeap; }

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  (void)heap;
  if (FailThisCall(ZRTEST_FAIL_HEAP)) return nullptr;
  return HeapBlockAlloc(bytes, flags & HEAP_ZERO_MEMORY);
}

LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  (void)heap;
  if (block == nullptr) return nullptr;
  if (FailThisCall(ZRTEST_FAIL_HEAP) || bytes > SIZE_MAX - kHeapHeader) return nullptr;
  size_t old = HeapBlockSize(block);
  auto *p =
      static_cast<unsigned char *>(realloc(static_cast<unsigned char *>(block) - kHeapHeader, bytes + kHeapHeader));
  if (p == nullptr) return nullptr;
  memcpy(p, &bytes, sizeof bytes);
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) memset(p + kHeapHeader + old, 0, bytes - old);
  return p + kHeapHeader;
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  (void)heap;
  (void)flags;
  if (block != nullptr) {
    free(static_cast<unsigned char *>(block) - kHeapHeader);
    --gLiveHeapBlocks;
  }
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID block) {
  (void)heap;
  (void)flags;
  return block ? HeapBlockSize(block) : static_cast<SIZE_T>(-1);
}

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return Allocate(false, flags, bytes); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) { return Reallocate(false, h, bytes, flags); }
LPVOID WINAPI GlobalLock(HGLOBAL h) { return Lock(false, h); }
BOOL WINAPI GlobalUnlock(HGLOBAL h) { return Unlock(false, h); }
HGLOBAL WINAPI GlobalFree(HGLOBAL h) { return Free(false, h); }
SIZE_T WINAPI GlobalSize(HGLOBAL h) { return Size(false, h); }
UINT WINAPI GlobalFlags(HGLOBAL h) { return Flags(false, h); }

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
  Blocks &s = State();
  std::lock_guard<std::mutex> held(s.lock);
  auto it = s.byData.find(const_cast<void *>(address));
  if (it == s.byData.end()) return nullptr;
  auto block = s.live.find(it->second);
  if (block == s.live.end() || block->second.local) return nullptr;
  return it->second;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return Allocate(true, flags, bytes); }
HLOCAL WINAPI LocalReAlloc(HLOCAL h, SIZE_T bytes, UINT flags) { return Reallocate(true, h, bytes, flags); }
LPVOID WINAPI LocalLock(HLOCAL h) { return Lock(true, h); }
BOOL WINAPI LocalUnlock(HLOCAL h) { return Unlock(true, h); }
HLOCAL WINAPI LocalFree(HLOCAL h) { return Free(true, h); }
SIZE_T WINAPI LocalSize(HLOCAL h) { return Size(true, h); }
UINT WINAPI LocalFlags(HLOCAL h) { return Flags(true, h); }

ZRWIN_API int ZrTestLiveBlocks(int kind) {
  if (kind == ZRTEST_FAIL_HEAP) return gLiveHeapBlocks;
  if (kind != ZRTEST_FAIL_GLOBAL && kind != ZRTEST_FAIL_LOCAL) return -1;
  std::lock_guard<std::mutex> held(State().lock);
  int n = 0;
  for (const auto &entry : State().live) n += entry.second.local == (kind == ZRTEST_FAIL_LOCAL);
  return n;
}

}  // extern "C"
