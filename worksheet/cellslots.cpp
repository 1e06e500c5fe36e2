// Cells moved whole between places of the current document.

#include "cellslots.h"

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
