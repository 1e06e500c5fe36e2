// The cell store: 256 columns of sparse blocks of 256 rows, with each
// column's format word and width, the used extents and the modified flag.
// Every operation but InitDoc and ClearDoc works on the current document.
#pragma once

#include <string.h>

#include "records.h"

// Fills a zero-filled document: name tag, signature, sheet number, empty
// extents, every column 0x2007 and width 9. The flags stay as they are.
WksDoc *InitDoc(DWORD sheet, WksDoc *doc);
// Frees every cell, clears the modified flag and the path and empties the
// extents; formats and widths stay.
void ClearDoc(WksDoc *doc);
// Frees the column's texts, blocks and block array; format and width stay.
void FreeCol(WksDoc *doc, WksColumn &column);

// type WKS_NUMBER (data: a float), WKS_TEXT (data: a text) or WKS_EMPTY.
// 1 stored, 0 failed (reported); a failure leaves the store as it was.
int SetCell(LONG row, LONG column, const void *data, int type);
// SetCell of a number, inline below for the common case.
inline int SetNumberCell(LONG row, LONG column, float value);
// The kind, with the float's 4 bytes (when size >= 4) or the text (at most
// size - 1 characters and a terminator) in the buffer; 0 failed.
int GetCell(LONG row, LONG column, void *buffer, int size);
// The kind of a valid cell of the current document.
int GetCellType(LONG row, LONG column);
// 1 and the first and last non-empty rows when the column holds a cell.
int GetColExtents(LONG column, LONG *firstRow, LONG *lastRow);
// Clears the rows given (clamped to the sheet) and frees emptied blocks.
void ZapCol(LONG column, LONG firstRow, LONG lastRow);
// ZapCol over the columns, then ShrinkExtents at the two corners.
void ClearBlock(LONG firstRow, LONG firstColumn, LONG lastRow, LONG lastColumn);
// Copies the non-empty cells of the rows from one column into another.
int CopyPartCol(LONG source, LONG destination, LONG firstRow, LONG lastRow);
// Grows the column's block array to cover block index `block`; 0 reported.
int ExpandBlockHandles(WksColumn &column, int32_t block);
// Narrows the extents after cells at that row or column were cleared.
void ShrinkExtents(LONG row, LONG column);
// After a command wrote numbers of rows first to last of the column straight
// into the blocks that hold them: the extents take them in and the
// document is modified, as SetCell leaves them.
void NoteNumbersStored(LONG firstRow, LONG lastRow, LONG column);

// ---- Helpers of the store's own parts ---------------------------------------

// The block of a column that holds block index `block`, or null.
inline CellBlock *BlockOf(const WksColumn &column, int32_t block) {
  if (column.blocks == nullptr || block < column.firstBlock || block > column.lastBlock) return nullptr;
  return column.blocks[block - column.firstBlock];
}

// The used extents take in a cell stored.
inline void WidenExtents(WksDoc *doc, LONG row, LONG column) {
  if (column < doc->firstColumn) doc->firstColumn = column;
  if (column > doc->lastColumn) doc->lastColumn = column;
  if (row < doc->firstRow) doc->firstRow = row;
  if (row > doc->lastRow) doc->lastRow = row;
}

// SetCell but for its common case: a number into a block that exists,
// over no text.
int StoreCell(LONG row, LONG column, const void *data, int type);

inline int SetNumberCell(LONG row, LONG column, float value) {
  WksDoc *doc = gWks.currentDoc;
  if (doc && doc->columns && column >= 0 && column < WKS_COLUMNS && row >= 0 && row <= WKS_LASTROW) {
    CellBlock *block = BlockOf(doc->columns[column], row >> kBlockShift);
    int s = row & (kBlockRows - 1);
    if (block && !(block->kinds[s] & kCellText)) {
      memcpy(&block->values[s], &value, sizeof(uint32_t));
      block->kinds[s] = kCellNumber;
      WidenExtents(doc, row, column);
      doc->flags |= kDocModified;
      return 1;
    }
  }
  return StoreCell(row, column, &value, WKS_NUMBER);
}

// Grows the array without reporting; false when memory runs out (the
// column is then as it was).
bool GrowBlockArray(WksColumn &column, int32_t block);
// Puts a block into the slot of index `block`, which the array covers.
void PutBlock(WksColumn &column, int32_t block, CellBlock *cells);
// Empties the slot of index `block` (the block itself is the caller's).
void EmptySlot(WksColumn &column, int32_t block);
// The first block index in [first, last] / the last in [first, last]
// whose slot holds a block, or -1; empty runs are passed over in bulk.
int32_t NextBlock(const WksColumn &column, int32_t first, int32_t last);
int32_t PrevBlock(const WksColumn &column, int32_t last, int32_t first);
// After blocks were freed: lowers the last block to the highest block left
// (in steps of 8), or frees the array when none is left.
void TrimBlockArray(WksColumn &column);
// Frees a block's texts and gives it back to the pool.
void FreeBlock(WksDoc *doc, CellBlock *block, const char *module);

// The first / last row in [firstRow, lastRow] of the column holding a cell,
// or -1; only blocks that exist are looked at.
LONG FirstCellRow(const WksColumn &column, LONG firstRow, LONG lastRow);
LONG LastCellRow(const WksColumn &column, LONG firstRow, LONG lastRow);

// Calls f(row, kind, value) for every non-empty cell of the rows, in order;
// stops when f answers false.
template <typename F>
void ForEachCell(const WksColumn &column, LONG firstRow, LONG lastRow, F f) {
  if (column.blocks == nullptr || firstRow > lastRow) return;
  int32_t b1 = firstRow >> kBlockShift, b2 = lastRow >> kBlockShift;
  for (int32_t b = NextBlock(column, b1, b2); b >= 0; b = b < b2 ? NextBlock(column, b + 1, b2) : -1) {
    const CellBlock *block = column.blocks[b - column.firstBlock];
    LONG base = b << kBlockShift;
    int s1 = firstRow > base ? static_cast<int>(firstRow - base) : 0;
    int s2 = lastRow < base + kBlockRows - 1 ? static_cast<int>(lastRow - base) : kBlockRows - 1;
    for (int s = s1; s <= s2; ++s)
      if (block->kinds[s] && !f(base + s, block->kinds[s], block->values[s])) return;
  }
}
