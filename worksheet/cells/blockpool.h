// Cell blocks, handed out from slabs of the document's pool.
#pragma once

#include <stddef.h>

#include "records.h"

// A zero-filled block, or null when memory runs out.
CellBlock *PoolTake(BlockPool &pool);
// Gives a block back; a slab whose blocks are all back is unmapped.
void PoolGive(BlockPool &pool, CellBlock *block);
// Unmaps the slabs that hold no block any more.
void PoolRelease(BlockPool &pool);
// Bytes the pool holds (whole slabs).
size_t PoolBytes(const BlockPool &pool);
