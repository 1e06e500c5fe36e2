// Block arrays: a column's slots for the block indices first to last block.
//
// The range of a column's array grows and shrinks in steps of 8 slots
// (2,048 rows). The storage beneath it grows geometrically at whichever end
// the range grows, so filling a column down or up copies each slot a
// bounded number of times; a trimmed array gives its memory back once it
// uses less than a quarter of its storage.

#include <string.h>

#include "blockpool.h"
#include "cells.h"
#include "memory.h"
#include "report.h"
#include "textstore.h"

namespace {

constexpr uint32_t kStep = 8;

uint32_t SlotCount(const WksColumn &c) { return c.blocks ? static_cast<uint32_t>(c.lastBlock - c.firstBlock + 1) : 0; }
uint32_t Offset(const WksColumn &c) { return static_cast<uint32_t>(c.blocks - c.storage); }
uint32_t RoundUp(uint64_t n) { return static_cast<uint32_t>((n + kStep - 1) & ~uint64_t{kStep - 1}); }

// Half as many again as the slots in use, or what is needed if more; never
// more than the whole column needs.
uint32_t NewCapacity(uint32_t needed, uint32_t inUse) {
  uint64_t grown = uint64_t{inUse} + inUse / 2;
  uint64_t capacity = needed > grown ? needed : grown;
  capacity = RoundUp(capacity);
  return capacity > kBlockSpan ? static_cast<uint32_t>(kBlockSpan) : static_cast<uint32_t>(capacity);
}

CellBlock **NewStorage(uint32_t capacity) {
  return static_cast<CellBlock **>(WksAllocZeroed(capacity * sizeof(CellBlock *)));
}

// Moves the slots to the start of the storage, nulling what they leave.
void MoveToStart(WksColumn &c) {
  uint32_t offset = Offset(c), length = SlotCount(c);
  if (offset == 0) return;
  memmove(c.storage, c.blocks, length * sizeof(CellBlock *));
  uint32_t from = offset > length ? offset : length;
  memset(c.storage + from, 0, (offset + length - from) * sizeof(CellBlock *));
  c.blocks = c.storage;
}

// Puts the slots into new storage of `capacity` slots, at `at`; the range
// then starts at `first` (at minus the slots added in front).
bool MoveToNewStorage(WksColumn &c, uint32_t capacity, uint32_t first, uint32_t at) {
  CellBlock **storage = NewStorage(capacity);
  if (storage == nullptr) return false;
  memcpy(storage + at, c.blocks, SlotCount(c) * sizeof(CellBlock *));
  WksFree(c.storage);
  c.storage = storage;
  c.blocks = storage + first;
  c.capacity = capacity;
  return true;
}

bool GrowFront(WksColumn &c, int32_t first) {
  uint32_t grow = static_cast<uint32_t>(c.firstBlock - first);
  uint32_t length = SlotCount(c);
  if (Offset(c) >= grow) {  // room in front already (null slots)
    c.blocks -= grow;
    c.firstBlock = first;
    return true;
  }
  uint32_t needed = length + grow;
  uint32_t capacity = NewCapacity(needed, length);
  uint32_t front = capacity - needed;
  if (front > static_cast<uint32_t>(first)) front = static_cast<uint32_t>(first);  // no block lies below 0
  if (!MoveToNewStorage(c, capacity, front, front + grow)) return false;
  c.firstBlock = first;
  return true;
}

bool GrowBack(WksColumn &c, int32_t last) {
  uint32_t grow = static_cast<uint32_t>(last - c.lastBlock);
  uint32_t length = SlotCount(c);
  uint32_t offset = Offset(c);
  if (offset + length + grow <= c.capacity) {  // room behind already
    c.lastBlock = last;
    return true;
  }
  // New zero-filled storage rather than a reallocation: the slots added are
  // not written, so a range that jumps far costs no memory until it is used.
  uint32_t needed = length + grow;
  uint32_t capacity = NewCapacity(needed, length);
  if (offset + needed > capacity) offset = 0;  // the room in front is of no use here
  if (!MoveToNewStorage(c, capacity, offset, offset)) return false;
  c.lastBlock = last;
  return true;
}

}  // namespace

bool GrowBlockArray(WksColumn &c, int32_t block) {
  if (c.blocks == nullptr) {
    CellBlock **storage = NewStorage(kStep);
    if (storage == nullptr) return false;
    c.storage = c.blocks = storage;
    c.capacity = kStep;
    c.firstBlock = block & ~int32_t{kStep - 1};
    c.lastBlock = c.firstBlock + kStep - 1;
    return true;
  }
  if (block < c.firstBlock) return GrowFront(c, block & ~int32_t{kStep - 1});
  if (block > c.lastBlock) return GrowBack(c, ((block + kStep) & ~int32_t{kStep - 1}) - 1);
  return true;
}

int ExpandBlockHandles(WksColumn &column, int32_t block) {
  if (GrowBlockArray(column, block)) return 1;
  WKS_NO_MEMORY("wksio", "ExpandBlockHandles");
  return 0;
}

void TrimBlockArray(WksColumn &c) {
  if (c.blocks == nullptr) return;
  int32_t i = static_cast<int32_t>(SlotCount(c)) - 1;
  while (i >= 0 && c.blocks[i] == nullptr) --i;
  if (i < 0) {
    WksFree(c.storage);
    c.storage = c.blocks = nullptr;
    c.capacity = 0;
    c.firstBlock = c.lastBlock = 0;
    return;
  }
  int32_t last = ((c.firstBlock + i + kStep) & ~int32_t{kStep - 1}) - 1;
  if (last >= c.lastBlock) return;
  c.lastBlock = last;  // the slots above hold no block
  uint32_t length = SlotCount(c);
  if (c.capacity <= 8 * kStep || length * 4 >= c.capacity) return;
  MoveToStart(c);
  uint32_t capacity = RoundUp(uint64_t{length} * 2);
  auto **storage = static_cast<CellBlock **>(WksRealloc(c.storage, capacity * sizeof(CellBlock *)));
  if (storage == nullptr) return;  // the array keeps its larger storage
  c.storage = c.blocks = storage;
  c.capacity = capacity;
}

void FreeBlock(WksDoc *doc, CellBlock *block, const char *module) {
  for (int s = 0; s < kBlockRows; ++s) {
    if ((block->kinds[s] & kCellText) && !TextRemove(doc->texts, block->values[s])) {
      // A text cell without its text: pass it over.
      WKS_INTERNAL(module);
    }
  }
  PoolGive(doc->pool, block);
}

void FreeCol(WksDoc *doc, WksColumn &c) {
  uint32_t length = SlotCount(c);
  for (uint32_t i = 0; i < length; ++i)
    if (c.blocks[i]) FreeBlock(doc, c.blocks[i], "wksio");
  WksFree(c.storage);
  c.storage = c.blocks = nullptr;
  c.capacity = 0;
  c.firstBlock = c.lastBlock = 0;
}
