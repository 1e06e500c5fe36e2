// Cell rectangles.

#include "cells/cellrect.h"

#include <limits.h>

#include <algorithm>

// Bounds are inclusive, so a single cell has first equal to last. Extents are collected by uniting
// rectangles into one that starts inverted, and Clamped cuts a range down to the document's used
// extents.
void SetCellRect(CellRect *rect, LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow) {
  rect->firstColumn = firstColumn;
  rect->firstRow = firstRow;
  rect->lastColumn = lastColumn;
  rect->lastRow = lastRow;
}

// Each first lies above its last, so one union replaces all four bounds: column 3, row 5 gives 3,
// 5, 3, 5.
void SetEmptyCellRect(CellRect *rect) { SetCellRect(rect, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN); }

void SetEmptyShortRect(CellRect *rect) { SetCellRect(rect, 32767, 32767, -32767, -32767); }

void UnionCellRect(CellRect *rect, const CellRect *other) {
  if (other->firstColumn < rect->firstColumn) rect->firstColumn = other->firstColumn;
  if (other->firstRow < rect->firstRow) rect->firstRow = other->firstRow;
  if (other->lastColumn > rect->lastColumn) rect->lastColumn = other->lastColumn;
  if (other->lastRow > rect->lastRow) rect->lastRow = other->lastRow;
}

// Not for an empty rectangle, whose swapped bounds would span the whole range.
void NormalizeCellRect(CellRect *rect) {
  if (rect->lastColumn < rect->firstColumn) {
    LONG t = rect->firstColumn;
    rect->firstColumn = rect->lastColumn;
    rect->lastColumn = t;
  }
  if (rect->lastRow < rect->firstRow) {
    LONG t = rect->firstRow;
    rect->firstRow = rect->lastRow;
    rect->lastRow = t;
  }
}

// `out` is written even when the answer is false: columns 2 to 10 against used columns 12 to 20
// leave 12 to 10.
bool Clamped(const WksDoc *doc, const CellRect &mark, CellRect *out) {
  out->firstColumn = std::max(mark.firstColumn, doc->firstColumn);
  out->firstRow = std::max(mark.firstRow, doc->firstRow);
  out->lastColumn = std::min(mark.lastColumn, doc->lastColumn);
  out->lastRow = std::min(mark.lastRow, doc->lastRow);
  return out->firstColumn <= out->lastColumn && out->firstRow <= out->lastRow;
}
