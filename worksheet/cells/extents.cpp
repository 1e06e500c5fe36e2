// Extents: the first and last cells of a column, and the narrowing of the
// document's used extents after a clear.
//
// Both look only at blocks that exist, and pass over runs of empty slots
// through the column's summary, so a column with cells a billion rows
// apart costs its blocks, not its rows or its array's slots.

#include <string.h>

#include "cells/cells.h"
#include "cells/rangecheck.h"

namespace {

// The first slot in [s1, s2] of the block holding a cell, or -1.
int FirstSlot(const CellBlock *block, int s1, int s2) {
  int s = s1;
  for (; s <= s2 && (s & 7); ++s)
    if (block->kinds[s]) return s;
  for (; s + 7 <= s2; s += 8) {
    uint64_t eight;
    memcpy(&eight, block->kinds + s, 8);
    if (eight) break;
  }
  for (; s <= s2; ++s)
    if (block->kinds[s]) return s;
  return -1;
}

int LastSlot(const CellBlock *block, int s1, int s2) {
  int s = s2;
  for (; s >= s1 && ((s + 1) & 7); --s)
    if (block->kinds[s]) return s;
  for (; s - 7 >= s1; s -= 8) {
    uint64_t eight;
    memcpy(&eight, block->kinds + s - 7, 8);
    if (eight) break;
  }
  for (; s >= s1; --s)
    if (block->kinds[s]) return s;
  return -1;
}

// Clamps [r1, r2] to the rows the column's array covers; false when none.
bool Clamp(const WksColumn &c, LONG &r1, LONG &r2) {
  if (c.blocks == nullptr) return false;
  LONG low = c.firstBlock << kBlockShift, high = (c.lastBlock << kBlockShift) + kBlockRows - 1;
  if (r1 < low) r1 = low;
  if (r2 > high) r2 = high;
  return r1 <= r2;
}

// The first row in [r1, r2] that holds a cell in any of the columns, or -1.
LONG FirstRowOf(const WksDoc *doc, LONG c1, LONG c2, LONG r1, LONG r2) {
  LONG best = -1;
  for (LONG c = c1; c <= c2; ++c) {
    LONG r = FirstCellRow(doc->columns[c], r1, r2);
    if (r >= 0) {
      best = r;
      r2 = r - 1;  // a later column must do better
      if (r2 < r1) break;
    }
  }
  return best;
}

LONG LastRowOf(const WksDoc *doc, LONG c1, LONG c2, LONG r1, LONG r2) {
  LONG best = -1;
  for (LONG c = c1; c <= c2; ++c) {
    LONG r = LastCellRow(doc->columns[c], r1, r2);
    if (r >= 0) {
      best = r;
      r1 = r + 1;
      if (r1 > r2) break;
    }
  }
  return best;
}

}  // namespace

LONG FirstCellRow(const WksColumn &c, LONG r1, LONG r2) {
  if (!Clamp(c, r1, r2)) return -1;
  const int32_t b1 = r1 >> kBlockShift, b2 = r2 >> kBlockShift;
  for (int32_t b = NextBlock(c, b1, b2); b >= 0; b = b < b2 ? NextBlock(c, b + 1, b2) : -1) {
    const CellBlock *block = c.blocks[b - c.firstBlock];
    LONG base = b << kBlockShift;
    int s = FirstSlot(block, r1 > base ? static_cast<int>(r1 - base) : 0,
                      r2 < base + kBlockRows - 1 ? static_cast<int>(r2 - base) : kBlockRows - 1);
    if (s >= 0) return base + s;
  }
  return -1;
}

LONG LastCellRow(const WksColumn &c, LONG r1, LONG r2) {
  if (!Clamp(c, r1, r2)) return -1;
  const int32_t b1 = r1 >> kBlockShift, b2 = r2 >> kBlockShift;
  for (int32_t b = PrevBlock(c, b2, b1); b >= 0; b = b > b1 ? PrevBlock(c, b - 1, b1) : -1) {
    const CellBlock *block = c.blocks[b - c.firstBlock];
    LONG base = b << kBlockShift;
    int s = LastSlot(block, r1 > base ? static_cast<int>(r1 - base) : 0,
                     r2 < base + kBlockRows - 1 ? static_cast<int>(r2 - base) : kBlockRows - 1);
    if (s >= 0) return base + s;
  }
  return -1;
}

int GetColExtents(LONG column, LONG *firstRow, LONG *lastRow) {
  const WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) return 0;
  if (!ValidColumn(column)) {
    WKS_RANGE_ERROR(CellCheck::kGetColExtentsColumn);
    return 0;
  }
  const WksColumn &c = doc->columns[column];
  LONG first = FirstCellRow(c, 0, WKS_LASTROW);
  if (first < 0) return 0;
  if (firstRow) *firstRow = first;
  if (lastRow) *lastRow = LastCellRow(c, first, WKS_LASTROW);
  return 1;
}

void ShrinkExtents(LONG row, LONG column) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) return;
  LONG &r1 = doc->firstRow, &r2 = doc->lastRow, &c1 = doc->firstColumn, &c2 = doc->lastColumn;
  // The extents never leave the sheet; a document that is empty stays so.
  if (c1 <= c2 && r1 <= r2 && c1 >= 0 && c2 < WKS_COLUMNS) {
    bool rowsDone = false;
    if (row == r1) {
      LONG r = FirstRowOf(doc, c1, c2, r1, r2);
      if (r >= 0) {
        r1 = r;
        rowsDone = true;  // stopped by a cell: on to the columns
      } else {
        r1 = r2 + 1;
      }
    }
    if (!rowsDone && row == r2 && r1 <= r2) {
      LONG r = LastRowOf(doc, c1, c2, r1, r2);
      r2 = r >= 0 ? r : r1 - 1;
    }
    if (r1 <= r2) {
      bool columnsDone = false;
      if (column == c1) {
        while (c1 <= c2 && FirstCellRow(doc->columns[c1], r1, r2) < 0) ++c1;
        columnsDone = c1 <= c2;
      }
      if (!columnsDone && column == c2)
        while (c2 >= c1 && FirstCellRow(doc->columns[c2], r1, r2) < 0) --c2;
    }
  }
  if (c1 > c2 || r1 > r2) {
    c1 = r1 = WKS_EMPTY_FIRST;
    c2 = r2 = WKS_EMPTY_LAST;
  }
}
