// Clearing ranges of cells and copying parts of columns.

#include <string.h>

#include "cells/blockpool.h"
#include "cells/cells.h"
#include "cells/rangecheck.h"
#include "cells/textstore.h"
#include "report.h"

namespace {

const char kModule[] = "wksio";

LONG ClampRow(LONG row) { return row < 0 ? 0 : row > WKS_LASTROW ? WKS_LASTROW : row; }

// Clears slots s1..s2 of a block; true when the block is empty afterwards.
bool ClearSlots(WksDoc *doc, CellBlock *block, int s1, int s2) {
  for (int s = s1; s <= s2; ++s) {
    if (block->kinds[s] & kCellText) TextRemove(doc->texts, block->values[s]);
    block->kinds[s] = 0;
    block->values[s] = 0;
  }
  for (int s = 0; s < kBlockRows; ++s)
    if (block->kinds[s]) return false;
  return true;
}

}  // namespace

void ZapCol(LONG column, LONG firstRow, LONG lastRow) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) return;
  if (!ValidColumn(column)) {
    WKS_RANGE_ERROR(CellCheck::kZapColColumn);
    return;
  }
  WksColumn &c = doc->columns[column];
  if (c.blocks == nullptr) return;
  // Rows outside the sheet (whole-column ranges start at -1) are no rows.
  firstRow = ClampRow(firstRow);
  lastRow = ClampRow(lastRow);
  if (firstRow > lastRow) return;
  int32_t b1 = firstRow >> kBlockShift, b2 = lastRow >> kBlockShift;
  bool freed = false;
  for (int32_t b = NextBlock(c, b1, b2); b >= 0; b = b < b2 ? NextBlock(c, b + 1, b2) : -1) {
    CellBlock *slot = c.blocks[b - c.firstBlock];
    if (b != b1 && b != b2) {
      FreeBlock(doc, slot, kModule);
    } else {
      int s1 = b == b1 ? (firstRow & (kBlockRows - 1)) : 0;
      int s2 = b == b2 ? (lastRow & (kBlockRows - 1)) : kBlockRows - 1;
      if (!ClearSlots(doc, slot, s1, s2)) continue;
      PoolGive(doc->pool, slot);
    }
    EmptySlot(c, b);
    freed = true;
  }
  if (freed) TrimBlockArray(c);
}

void ClearBlock(LONG firstRow, LONG firstColumn, LONG lastRow, LONG lastColumn) {
  LONG c1 = firstColumn < 0 ? 0 : firstColumn, c2 = lastColumn >= WKS_COLUMNS ? WKS_COLUMNS - 1 : lastColumn;
  for (LONG c = c1; c <= c2; ++c) ZapCol(c, firstRow, lastRow);
  ShrinkExtents(firstRow, firstColumn);
  ShrinkExtents(lastRow, lastColumn);
}

int CopyPartCol(LONG source, LONG destination, LONG firstRow, LONG lastRow) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (!ValidColumn(source) || !ValidColumn(destination)) {
    WKS_RANGE_ERROR(CellCheck::kCopyPartColColumn);
    return 0;
  }
  const WksColumn &src = doc->columns[source];
  WksColumn &dst = doc->columns[destination];
  if (src.blocks == nullptr || source == destination) return 1;  // nothing to copy, or each cell onto itself
  firstRow = ClampRow(firstRow);
  lastRow = ClampRow(lastRow);

  bool copied = false, failed = false;
  int32_t b1 = firstRow >> kBlockShift, b2 = lastRow >> kBlockShift;
  for (int32_t b = NextBlock(src, b1, b2); b >= 0 && !failed; b = b < b2 ? NextBlock(src, b + 1, b2) : -1) {
    const CellBlock *from = BlockOf(src, b);
    int s1 = b == b1 ? (firstRow & (kBlockRows - 1)) : 0;
    int s2 = b == b2 ? (lastRow & (kBlockRows - 1)) : kBlockRows - 1;
    CellBlock *to = nullptr;
    for (int s = s1; s <= s2; ++s) {
      if (from->kinds[s] == 0) continue;
      if (to == nullptr) {  // looked up (and made) once per block
        to = BlockOf(dst, b);
        if (to == nullptr) {
          to = PoolTake(doc->pool);
          if (to == nullptr || !GrowBlockArray(dst, b)) {
            if (to) PoolGive(doc->pool, to);
            failed = true;
            break;
          }
          PutBlock(dst, b, to);
        }
      }
      uint32_t value = from->values[s];
      if (from->kinds[s] & kCellText) {
        const char *text = TextGet(doc->texts, value);
        value = TextAdd(doc->texts, text ? text : "", text ? strlen(text) : 0);
        if (value == 0) {
          failed = true;
          break;
        }
      }
      // A cell already there is replaced, its text freed.
      if (to->kinds[s] & kCellText) TextRemove(doc->texts, to->values[s]);
      to->kinds[s] = from->kinds[s];
      to->values[s] = value;
      copied = true;
    }
  }
  if (copied) {
    if (destination < doc->firstColumn) doc->firstColumn = destination;
    if (destination > doc->lastColumn) doc->lastColumn = destination;
    doc->flags |= kDocModified;
  }
  if (failed) {
    WKS_NO_MEMORY(kModule, "CopyPartCol");
    return 0;
  }
  return 1;
}
