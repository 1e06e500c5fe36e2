// Block arrays: a column's slots for the block indices first to last block.
//
// The range of a column's array grows and shrinks in steps of 8 slots
// (2,048 rows). The storage beneath it grows geometrically at whichever end
// the range grows, so filling a column down or up copies each slot a
// bounded number of times; a trimmed array gives its memory back once it
// uses less than a quarter of its storage.
//
// A column whose range grows past kSummaryFrom slots also keeps a summary
// of which runs of 64 block indices hold a block, so that the searches for
// a column's first and last cells (and the clears and trims) cost the
// blocks that exist, not the slots between them.

#include <string.h>

#include "cells/blockpool.h"
#include "cells/cells.h"
#include "cells/memory.h"
#include "cells/textstore.h"
#include "report.h"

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

uint32_t Group(int32_t block) { return static_cast<uint32_t>(block) >> kGroupShift; }
void SetGroup(uint64_t *summary, uint32_t g) { summary[g >> 6] |= uint64_t{1} << (g & 63); }

// True when a slot of group g (within the range) holds a block.
bool GroupHolds(const WksColumn &c, uint32_t g) {
  int32_t low = static_cast<int32_t>(g << kGroupShift), high = low + (1 << kGroupShift) - 1;
  if (low < c.firstBlock) low = c.firstBlock;
  if (high > c.lastBlock) high = c.lastBlock;
  for (int32_t b = low; b <= high; ++b)
    if (c.blocks[b - c.firstBlock]) return true;
  return false;
}

// Gives the column its summary before its range grows to `length` slots;
// false when memory runs out (the column stays as it was).
bool SummaryFor(WksColumn &c, uint64_t length) {
  if (c.summary || length <= kSummaryFrom) return true;
  auto *summary = static_cast<uint64_t *>(WksAllocZeroed(kSummaryWords * sizeof(uint64_t)));
  if (summary == nullptr) return false;
  for (uint32_t i = 0; i < SlotCount(c); ++i)
    if (c.blocks[i]) SetGroup(summary, Group(c.firstBlock + static_cast<int32_t>(i)));
  c.summary = summary;
  return true;
}

void FreeArray(WksColumn &c) {
  WksFree(c.storage);
  WksFree(c.summary);
  c.storage = c.blocks = nullptr;
  c.summary = nullptr;
  c.capacity = 0;
  c.firstBlock = c.lastBlock = 0;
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
  if (block < c.firstBlock) {
    int32_t first = block & ~int32_t{kStep - 1};
    return SummaryFor(c, static_cast<uint64_t>(c.lastBlock - first) + 1) && GrowFront(c, first);
  }
  if (block > c.lastBlock) {
    int32_t last = ((block + kStep) & ~int32_t{kStep - 1}) - 1;
    return SummaryFor(c, static_cast<uint64_t>(last - c.firstBlock) + 1) && GrowBack(c, last);
  }
  return true;
}

void PutBlock(WksColumn &c, int32_t block, CellBlock *cells) {
  c.blocks[block - c.firstBlock] = cells;
  if (c.summary) SetGroup(c.summary, Group(block));
}

void EmptySlot(WksColumn &c, int32_t block) {
  c.blocks[block - c.firstBlock] = nullptr;
  uint32_t g = Group(block);
  if (c.summary && !GroupHolds(c, g)) c.summary[g >> 6] &= ~(uint64_t{1} << (g & 63));
}

int32_t NextBlock(const WksColumn &c, int32_t b, int32_t last) {
  if (c.blocks == nullptr) return -1;
  if (b < c.firstBlock) b = c.firstBlock;
  if (last > c.lastBlock) last = c.lastBlock;
  while (b <= last) {
    int32_t end = last;
    if (c.summary) {
      // On to the first group at or after b's that holds a block.
      uint32_t g = Group(b), w = g >> 6;
      uint64_t bits = c.summary[w] & (~uint64_t{0} << (g & 63));
      while (bits == 0) {
        if (++w >= kSummaryWords || static_cast<int32_t>(w << (kGroupShift + 6)) > last) return -1;
        bits = c.summary[w];
      }
      int32_t start = static_cast<int32_t>(((w << 6) + static_cast<uint32_t>(__builtin_ctzll(bits))) << kGroupShift);
      if (start > b) b = start;
      if (start + (1 << kGroupShift) - 1 < end) end = start + (1 << kGroupShift) - 1;
    }
    for (; b <= end; ++b)
      if (c.blocks[b - c.firstBlock]) return b;
  }
  return -1;
}

int32_t PrevBlock(const WksColumn &c, int32_t b, int32_t first) {
  if (c.blocks == nullptr) return -1;
  if (b > c.lastBlock) b = c.lastBlock;
  if (first < c.firstBlock) first = c.firstBlock;
  while (b >= first) {
    int32_t low = first;
    if (c.summary) {
      // Back to the last group at or before b's that holds a block.
      uint32_t g = Group(b), w = g >> 6;
      uint64_t bits = c.summary[w] & (~uint64_t{0} >> (63 - (g & 63)));
      while (bits == 0) {
        if (w == 0 || static_cast<int32_t>(w << (kGroupShift + 6)) - 1 < first) return -1;
        bits = c.summary[--w];
      }
      int32_t start =
          static_cast<int32_t>(((w << 6) + 63u - static_cast<uint32_t>(__builtin_clzll(bits))) << kGroupShift);
      if (start + (1 << kGroupShift) - 1 < b) b = start + (1 << kGroupShift) - 1;
      if (start > low) low = start;
    }
    for (; b >= low; --b)
      if (c.blocks[b - c.firstBlock]) return b;
  }
  return -1;
}

int ExpandBlockHandles(WksColumn &column, int32_t block) {
  if (GrowBlockArray(column, block)) return 1;
  WKS_NO_MEMORY("wksio", "ExpandBlockHandles");
  return 0;
}

void TrimBlockArray(WksColumn &c) {
  if (c.blocks == nullptr) return;
  int32_t top = PrevBlock(c, c.lastBlock, c.firstBlock);
  if (top < 0) {
    FreeArray(c);
    return;
  }
  int32_t last = ((top + kStep) & ~int32_t{kStep - 1}) - 1;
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
  for (int32_t b = NextBlock(c, c.firstBlock, c.lastBlock); b >= 0;
       b = b < c.lastBlock ? NextBlock(c, b + 1, c.lastBlock) : -1)
    FreeBlock(doc, c.blocks[b - c.firstBlock], "wksio");
  FreeArray(c);
}
