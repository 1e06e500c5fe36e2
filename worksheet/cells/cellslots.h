// Cells moved whole between places of the current document: the kind and
// the value (a float or a text reference) go over as they are, so texts of
// any length move without being copied.
#pragma once

#include <stddef.h>

#include "records.h"

// The kind (0 empty, kCellNumber, kCellText) and value of a cell; empty for
// a place outside the sheet or without a document.
uint8_t CellSlotKind(LONG row, LONG column, uint32_t *value);
// Exchanges two cells. 1, or 0 (reported, nothing changed) when a block for
// a cell that moves into it cannot be made.
int SwapCellSlots(LONG row1, LONG column1, LONG row2, LONG column2);
// Moves a cell over another (whose text is freed), leaving its place empty.
// 1, or 0 as SwapCellSlots.
int MoveCellSlot(LONG fromRow, LONG fromColumn, LONG toRow, LONG toColumn);
// Rearranges rows first to first + count - 1 over every used column: row
// first + i receives the cells row first + order[i] held (order is a
// permutation of 0 to count - 1). The scratch holds at least
// kPermuteCellBytes a row; with room for more columns a row, the cells of
// that many columns move in one pass. 1, or 0 (reported, nothing moved)
// when a block for cells that move into it cannot be made.
constexpr size_t kPermuteCellBytes = 5;  // a kind and a value
constexpr int kPermuteGroupMax = 8;      // columns a pass at most
int PermuteRows(LONG first, LONG count, const uint32_t *order, unsigned char *scratch, size_t scratchBytes);
