// Cell rectangles: first column, first row, last column, last row.
#pragma once

#include "records.h"

// CellRect itself is declared with the records that hold it.

void SetCellRect(CellRect *rect, LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow);
// The empty form for collecting extents: 0x7FFFFFFF twice, then 0x80000000 twice.
void SetEmptyCellRect(CellRect *rect);
// The empty form for collecting the extents of clipboard text: 32767 twice, -32767 twice.
void SetEmptyShortRect(CellRect *rect);
// Widens `rect` to include `other`.
void UnionCellRect(CellRect *rect, const CellRect *other);
// Swaps first and last where the last is the smaller.
void NormalizeCellRect(CellRect *rect);
