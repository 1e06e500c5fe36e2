// The walk over a block of cells by rows (sheetwrite.h).
#pragma once

#include <algorithm>

#include "cells/cells.h"

template <typename F>
bool ForEachCellByRow(const WksDoc *doc, LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow, F f) {
  if (firstColumn > lastColumn || firstRow > lastRow) return true;
  const int32_t b2 = lastRow >> kBlockShift;
  const CellBlock *blocks[WKS_COLUMNS];
  for (int32_t b = firstRow >> kBlockShift; b <= b2; ++b) {
    // The next block index that some column holds.
    int32_t next = -1;
    for (LONG c = firstColumn; c <= lastColumn; ++c) {
      int32_t n = NextBlock(doc->columns[c], b, next < 0 ? b2 : next);
      if (n >= 0 && (next < 0 || n < next)) next = n;
    }
    if (next < 0) return true;
    b = next;
    for (LONG c = firstColumn; c <= lastColumn; ++c) blocks[c] = BlockOf(doc->columns[c], b);
    LONG base = b << kBlockShift;
    int s1 = firstRow > base ? static_cast<int>(firstRow - base) : 0;
    int s2 = lastRow < base + kBlockRows - 1 ? static_cast<int>(lastRow - base) : kBlockRows - 1;
    for (int s = s1; s <= s2; ++s)
      for (LONG c = firstColumn; c <= lastColumn; ++c) {
        const CellBlock *block = blocks[c];
        if (block && block->kinds[s] && !f(base + s, c, block->kinds[s], block->values[s])) return false;
      }
  }
  return true;
}
