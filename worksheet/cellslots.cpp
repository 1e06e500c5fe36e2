// Cells moved whole between places of the current document.

#include "cellslots.h"

#include <string.h>

#include "blockpool.h"
#include "cells.h"
#include "rangecheck.h"
#include "report.h"
#include "textstore.h"

namespace {

const char kModule[] = "wksio";

struct Slot {
  CellBlock *block;
  int index;
};

bool Valid(const WksDoc *doc, LONG row, LONG column) {
  return doc != nullptr && doc->columns != nullptr && ValidColumn(column) && ValidRow(row);
}

Slot Find(WksDoc *doc, LONG row, LONG column) {
  return {BlockOf(doc->columns[column], row >> kBlockShift), static_cast<int>(row & (kBlockRows - 1))};
}

// The slot, with its block made when there is none; a null block when
// memory ran out (reported).
Slot Make(WksDoc *doc, LONG row, LONG column) {
  Slot slot = Find(doc, row, column);
  if (slot.block) return slot;
  WksColumn &col = doc->columns[column];
  int32_t b = row >> kBlockShift;
  CellBlock *block = PoolTake(doc->pool);
  if (block == nullptr) {
    WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfGlobal);
    return slot;
  }
  if (!ExpandBlockHandles(col, b)) {
    PoolGive(doc->pool, block);
    return slot;
  }
  PutBlock(col, b, block);
  slot.block = block;
  return slot;
}

// After a cell's place changed: the extents follow what it now holds.
void Settle(WksDoc *doc, LONG row, LONG column, bool had, bool has) {
  if (has) {
    if (column < doc->firstColumn) doc->firstColumn = column;
    if (column > doc->lastColumn) doc->lastColumn = column;
    if (row < doc->firstRow) doc->firstRow = row;
    if (row > doc->lastRow) doc->lastRow = row;
  } else if (had) {
    ShrinkExtents(row, column);
  }
}

}  // namespace

uint8_t CellSlotKind(LONG row, LONG column, uint32_t *value) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, row, column)) return 0;
  Slot slot = Find(doc, row, column);
  if (slot.block == nullptr) return 0;
  if (value) *value = slot.block->values[slot.index];
  return slot.block->kinds[slot.index];
}

int SwapCellSlots(LONG row1, LONG column1, LONG row2, LONG column2) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, row1, column1) || !Valid(doc, row2, column2)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (row1 == row2 && column1 == column2) return 1;
  Slot a = Find(doc, row1, column1), b = Find(doc, row2, column2);
  uint8_t ka = a.block ? a.block->kinds[a.index] : 0, kb = b.block ? b.block->kinds[b.index] : 0;
  if (ka == 0 && kb == 0) return 1;
  if (ka != 0 && kb != 0) {
    // Both places hold a cell before and after: the extents stay.
    uint32_t v = a.block->values[a.index];
    a.block->kinds[a.index] = kb;
    a.block->values[a.index] = b.block->values[b.index];
    b.block->kinds[b.index] = ka;
    b.block->values[b.index] = v;
    doc->flags |= kDocModified;
    return 1;
  }
  if (a.block == nullptr && (a = Make(doc, row1, column1)).block == nullptr) return 0;
  if (b.block == nullptr && (b = Make(doc, row2, column2)).block == nullptr) return 0;
  uint32_t va = a.block->values[a.index];
  a.block->kinds[a.index] = kb;
  a.block->values[a.index] = b.block->values[b.index];
  b.block->kinds[b.index] = ka;
  b.block->values[b.index] = va;
  // Widen first, so that a shrink never passes over the other cell.
  Settle(doc, row1, column1, false, kb != 0);
  Settle(doc, row2, column2, false, ka != 0);
  if (kb == 0) Settle(doc, row1, column1, true, false);
  if (ka == 0) Settle(doc, row2, column2, true, false);
  doc->flags |= kDocModified;
  return 1;
}

int MoveCellSlot(LONG fromRow, LONG fromColumn, LONG toRow, LONG toColumn) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, fromRow, fromColumn) || !Valid(doc, toRow, toColumn)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (fromRow == toRow && fromColumn == toColumn) return 1;
  Slot from = Find(doc, fromRow, fromColumn), to = Find(doc, toRow, toColumn);
  uint8_t kind = from.block ? from.block->kinds[from.index] : 0;
  uint8_t old = to.block ? to.block->kinds[to.index] : 0;
  if (kind == 0 && old == 0) return 1;
  if (to.block == nullptr && (to = Make(doc, toRow, toColumn)).block == nullptr) return 0;
  if (old & kCellText) TextRemove(doc->texts, to.block->values[to.index]);
  to.block->kinds[to.index] = kind;
  to.block->values[to.index] = kind ? from.block->values[from.index] : 0;
  if (kind) {
    from.block->kinds[from.index] = 0;
    from.block->values[from.index] = 0;
  }
  Settle(doc, toRow, toColumn, old != 0, kind != 0);
  if (kind) Settle(doc, fromRow, fromColumn, true, false);
  doc->flags |= kDocModified;
  return 1;
}

int PermuteRows(LONG first, LONG count, const uint32_t *order, uint8_t *kinds, uint32_t *values) {
  WksDoc *doc = gWks.currentDoc;
  const LONG last = first + count - 1;
  if (count < 1 || !Valid(doc, first, 0) || !Valid(doc, last, 0)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (doc->firstColumn > doc->lastColumn) return 1;
  const LONG c1 = doc->firstColumn, c2 = doc->lastColumn;
  const int32_t b1 = first >> kBlockShift, b2 = last >> kBlockShift;
  // The blocks that cells move into first, so that a failure moves nothing.
  for (LONG c = c1; c <= c2; ++c) {
    const WksColumn &col = doc->columns[c];
    if (FirstCellRow(col, first, last) < 0) continue;
    for (int32_t b = b1; b <= b2; ++b) {
      if (BlockOf(col, b)) continue;
      LONG r1 = static_cast<LONG>(b) << kBlockShift, r2 = r1 + kBlockRows - 1;
      if (r1 < first) r1 = first;
      if (r2 > last) r2 = last;
      bool needed = false;
      for (LONG r = r1; r <= r2 && !needed; ++r) {
        LONG from = first + order[r - first];
        const CellBlock *block = BlockOf(col, from >> kBlockShift);
        needed = block && block->kinds[from & (kBlockRows - 1)];
      }
      if (needed && Make(doc, r1, c).block == nullptr) return 0;
    }
  }
  LONG lowest = -1, highest = -1;
  bool moved = false;
  for (LONG c = c1; c <= c2; ++c) {
    WksColumn &col = doc->columns[c];
    if (FirstCellRow(col, first, last) < 0) continue;
    CellBlock *const *blocks = col.blocks;
    const int32_t low = col.firstBlock, high = col.lastBlock;
    constexpr LONG kAhead = 16;  // rows whose cells are fetched while earlier ones are copied
    for (LONG i = 0; i < count; ++i) {
      if (i + kAhead < count) {
        const LONG ahead = first + order[i + kAhead];
        const int32_t b = ahead >> kBlockShift;
        if (b >= low && b <= high && blocks[b - low]) {
          const CellBlock *block = blocks[b - low];
          __builtin_prefetch(block->kinds + (ahead & (kBlockRows - 1)));
          __builtin_prefetch(block->values + (ahead & (kBlockRows - 1)));
        }
      }
      const LONG from = first + order[i];
      const int32_t b = from >> kBlockShift;
      const CellBlock *block = b >= low && b <= high ? blocks[b - low] : nullptr;
      const int s = from & (kBlockRows - 1);
      kinds[i] = block ? block->kinds[s] : 0;
      values[i] = block ? block->values[s] : 0;
    }
    for (LONG i = 0; i < count;) {
      LONG row = first + i;
      CellBlock *block = BlockOf(col, row >> kBlockShift);
      int s = row & (kBlockRows - 1);
      LONG n = kBlockRows - s < count - i ? kBlockRows - s : count - i;
      if (block) {
        memcpy(block->kinds + s, kinds + i, static_cast<size_t>(n));
        memcpy(block->values + s, values + i, static_cast<size_t>(n) * sizeof(uint32_t));
      }
      i += n;
    }
    LONG i = 0;
    while (i < count && kinds[i] == 0) ++i;
    if (i < count && (lowest < 0 || first + i < lowest)) lowest = first + i;
    LONG k = count - 1;
    while (k >= 0 && kinds[k] == 0) --k;
    if (k >= 0 && first + k > highest) highest = first + k;
    moved = true;
  }
  if (!moved) return 1;
  // The rows that hold cells now enter the extents; rows left empty at
  // their edges leave them.
  if (lowest >= 0 && lowest < doc->firstRow) doc->firstRow = lowest;
  if (highest > doc->lastRow) doc->lastRow = highest;
  if (doc->firstRow >= first && doc->firstRow <= last) ShrinkExtents(doc->firstRow, -1);
  if (doc->lastRow >= first && doc->lastRow <= last) ShrinkExtents(doc->lastRow, -1);
  doc->flags |= kDocModified;
  return 1;
}
