// The block pool.
//
// A slab is an aligned mapping of 256 KiB: a small header, then 204 blocks.
// The slab of a block is its address rounded down, so giving a block back
// needs no search. Fresh mappings are zero-filled; in the first slab of a
// pool the pages of blocks never handed out are never touched, later slabs
// have their pages given at once. A block given back is zeroed again when
// it is handed out the next time.

#include "cells/blockpool.h"

#include <stdint.h>
#include <string.h>

#include "cells/memory.h"

struct FreeBlock {
  FreeBlock *next;
};

struct BlockSlab {
  BlockSlab *next;  // in the pool's list of slabs with a block to hand out
  BlockSlab *prev;
  FreeBlock *free;  // blocks given back
  uint32_t live;    // blocks handed out and not given back
  uint32_t carved;  // blocks handed out at least once
  bool listed;
};

namespace {

constexpr size_t kSlabBytes = 256 * 1024;
constexpr size_t kSlabHeader = 64;
constexpr uint32_t kSlabBlocks = (kSlabBytes - kSlabHeader) / sizeof(CellBlock);
static_assert(sizeof(BlockSlab) <= kSlabHeader);

constexpr uintptr_t kPageBytes = 4096;

// A block never handed out, its pages written to first: a page read first
// would be mapped to the shared zero page and copied again on its first
// write, two faults where one does.
CellBlock *Carve(BlockSlab *slab) {
  auto *base = reinterpret_cast<unsigned char *>(slab) + kSlabHeader;
  auto *block = base + static_cast<size_t>(slab->carved++) * sizeof(CellBlock);
  // The block's first byte, then the first of each later page it spans:
  // all of them its own, and zero already.
  volatile unsigned char *touch = block;
  const uintptr_t end = reinterpret_cast<uintptr_t>(block) + sizeof(CellBlock);
  for (uintptr_t at = reinterpret_cast<uintptr_t>(block); at < end; at = (at | (kPageBytes - 1)) + 1)
    touch[at - reinterpret_cast<uintptr_t>(block)] = 0;
  return reinterpret_cast<CellBlock *>(block);
}

BlockSlab *SlabOf(CellBlock *block) {
  return reinterpret_cast<BlockSlab *>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kSlabBytes} - 1));
}

bool HasRoom(const BlockSlab *slab) { return slab->free != nullptr || slab->carved < kSlabBlocks; }

void List(BlockPool &pool, BlockSlab *slab) {
  slab->prev = nullptr;
  slab->next = pool.partial;
  if (pool.partial) pool.partial->prev = slab;
  pool.partial = slab;
  slab->listed = true;
}

void Unlist(BlockPool &pool, BlockSlab *slab) {
  if (slab->prev)
    slab->prev->next = slab->next;
  else
    pool.partial = slab->next;
  if (slab->next) slab->next->prev = slab->prev;
  slab->next = slab->prev = nullptr;
  slab->listed = false;
}

}  // namespace

CellBlock *PoolTake(BlockPool &pool) {
  if (WksAllocationFails()) return nullptr;
  BlockSlab *slab = pool.partial;
  if (slab == nullptr) {
    slab = static_cast<BlockSlab *>(WksMapAligned(kSlabBytes));
    if (slab == nullptr) return nullptr;
    // A document that needs a second slab is a large one, likely to fill
    // this one too: its pages are taken at once. A small document's single
    // slab gets only the pages its blocks touch.
    if (pool.slabs > 0) WksPopulate(slab, kSlabBytes);
    ++pool.slabs;
    List(pool, slab);
  }
  CellBlock *block;
  if (slab->free) {
    FreeBlock *f = slab->free;
    slab->free = f->next;
    block = reinterpret_cast<CellBlock *>(f);
    memset(block, 0, sizeof *block);
  } else {
    block = Carve(slab);
  }
  ++slab->live;
  ++pool.blocks;
  if (!HasRoom(slab)) Unlist(pool, slab);
  return block;
}

void PoolGive(BlockPool &pool, CellBlock *block) {
  if (block == nullptr) return;
  BlockSlab *slab = SlabOf(block);
  auto *f = reinterpret_cast<FreeBlock *>(block);
  f->next = slab->free;
  slab->free = f;
  --slab->live;
  --pool.blocks;
  // The last slab stays when it empties, so that a small document that
  // gains and loses a block does not map and unmap it each time.
  if (slab->live == 0 && pool.slabs > 1) {
    if (slab->listed) Unlist(pool, slab);
    WksUnmap(slab, kSlabBytes);
    --pool.slabs;
  } else if (!slab->listed) {
    List(pool, slab);
  }
}

void PoolRelease(BlockPool &pool) {
  BlockSlab *slab = pool.partial;
  while (slab) {
    BlockSlab *next = slab->next;
    if (slab->live == 0) {
      Unlist(pool, slab);
      WksUnmap(slab, kSlabBytes);
      --pool.slabs;
    }
    slab = next;
  }
}

size_t PoolBytes(const BlockPool &pool) { return static_cast<size_t>(pool.slabs) * kSlabBytes; }
