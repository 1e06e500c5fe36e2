// Cells: storing and reading one cell, and the document's cell-store fields.

#include "cells/cells.h"

#include <string.h>

#include "cells/blockpool.h"
#include "cells/rangecheck.h"
#include "cells/textstore.h"
#include "report.h"

namespace {

// A row number splits into a block index and a slot within the block; the slot's kind tells
// whether its value is a number's four bytes or a handle into the document's text store. Writes go
// through StoreCell unless the inline number path can finish them, and they keep the used extents
// and the modified flag in step with the blocks. Reads treat a block that does not exist as empty
// cells.
const char kModule[] = "wksio";

}  // namespace

WksDoc *InitDoc(DWORD sheet, WksDoc *doc) {
  memcpy(doc->tag, "WksDoc", 7);
  doc->signature = kDocSignature;
  doc->sheet = sheet;
  doc->fileType = 0;
  doc->firstColumn = doc->firstRow = WKS_EMPTY_FIRST;
  doc->lastColumn = doc->lastRow = WKS_EMPTY_LAST;
  for (int c = 0; c < WKS_COLUMNS; ++c) {
    doc->columns[c].format = WKSF_DEFAULT;
    doc->columns[c].width = WKS_DEFAULT_WIDTH;
  }
  return doc;
}

// The columns go first: freeing them uses the text handles and gives the blocks back, and
// PoolRelease unmaps only slabs with no block handed out.
void ClearDoc(WksDoc *doc) {
  if (doc->columns)
    for (int c = 0; c < WKS_COLUMNS; ++c) FreeCol(doc, doc->columns[c]);
  TextClear(doc->texts);
  PoolRelease(doc->pool);
  doc->flags &= static_cast<WORD>(~kDocModified);
  doc->path[0] = '\0';
  doc->firstColumn = doc->firstRow = WKS_EMPTY_FIRST;
  doc->lastColumn = doc->lastRow = WKS_EMPTY_LAST;
}

__attribute__((noinline)) int StoreCell(LONG row, LONG column, const void *data, int type) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (!ValidColumn(column)) {
    WKS_RANGE_ERROR(CellCheck::kSetCellColumn);
    return 0;
  }
  if (!ValidRow(row)) {
    WKS_RANGE_ERROR(CellCheck::kSetCellRow);
    return 0;
  }
  // A kind the store does not know is refused before the cell is touched.
  if (type < WKS_NUMBER || type > WKS_EMPTY) {
    WKS_INTERNAL_TEXT(kModule, "SetCell: Invalid cell type\r\n");
    return 0;
  }
  if (type != WKS_EMPTY && data == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }

  WksColumn &col = doc->columns[column];
  // With 256 rows to a block, row 1000 is block 3, slot 232.
  int32_t b = row >> kBlockShift;
  int s = row & (kBlockRows - 1);
  CellBlock *block = BlockOf(col, b);
  if (block == nullptr && type == WKS_EMPTY) return 1;  // nothing to clear

  // Everything that can fail comes first, so that a failure changes nothing.
  uint32_t text = 0;
  if (type == WKS_TEXT) {
    const char *t = static_cast<const char *>(data);
    // The new text is added while the old one is still in place, so running out of memory here
    // loses nothing. Handle 0 means failure, which lets `text` also tell the later error paths
    // whether there is a text to take back.
    text = TextAdd(doc->texts, t, strlen(t));
    if (text == 0) {
      WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfGlobal);
      return 0;
    }
  }
  if (block == nullptr) {
    block = PoolTake(doc->pool);
    if (block == nullptr) {
      if (text) TextRemove(doc->texts, text);
      WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfGlobal);
      return 0;
    }
    // PutBlock needs a slot the array already covers. On failure the block and the text are given
    // back, and ExpandBlockHandles has already reported it.
    if (!ExpandBlockHandles(col, b)) {
      PoolGive(doc->pool, block);
      if (text) TextRemove(doc->texts, text);
      return 0;
    }
    PutBlock(col, b, block);
  }

  // The old handle must be released before the switch overwrites it, or its text could no longer
  // be reached.
  if (block->kinds[s] & kCellText) TextRemove(doc->texts, block->values[s]);
  switch (type) {
    case WKS_NUMBER:
      memcpy(&block->values[s], data, sizeof(uint32_t));
      block->kinds[s] = kCellNumber;
      break;
    case WKS_TEXT:
      block->values[s] = text;
      block->kinds[s] = kCellText;
      break;
    default:
      block->values[s] = 0;
      block->kinds[s] = 0;
      break;
  }
  // Runs after the slot is cleared, so the narrowing no longer counts this cell. The block stays
  // even if this was its last cell.
  if (type == WKS_EMPTY)
    ShrinkExtents(row, column);
  else
    WidenExtents(doc, row, column);
  doc->flags |= kDocModified;
  return 1;
}

// The float is copied out bytewise, so `data` need not be aligned. A null `data` falls through to
// StoreCell, which reports it.
int SetCell(LONG row, LONG column, const void *data, int type) {
  if (type == WKS_NUMBER && data) {
    float value;
    memcpy(&value, data, sizeof value);
    return SetNumberCell(row, column, value);
  }
  return StoreCell(row, column, data, type);
}

void NoteNumbersStored(LONG firstRow, LONG lastRow, LONG column) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || firstRow > lastRow || !ValidColumn(column) || !ValidRow(firstRow) || !ValidRow(lastRow)) return;
  // The extents are only a minimum and a maximum, so the two end rows cover all rows between.
  WidenExtents(doc, firstRow, column);
  WidenExtents(doc, lastRow, column);
  doc->flags |= kDocModified;
}

int GetCell(LONG row, LONG column, void *buffer, int size) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (!ValidColumn(column)) {
    WKS_RANGE_ERROR(CellCheck::kGetCellColumn);
    return 0;
  }
  if (!ValidRow(row)) {
    WKS_RANGE_ERROR(CellCheck::kGetCellRow);
    return 0;
  }
  if (size < 0) size = 0;
  if (size > 0 && buffer == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  const CellBlock *block = BlockOf(doc->columns[column], row >> kBlockShift);
  if (block == nullptr) return WKS_EMPTY;
  int s = row & (kBlockRows - 1);
  if (block->kinds[s] & kCellText) {
    if (size > 0) {
      const char *text = TextGet(doc->texts, block->values[s]);
      size_t n = text ? strlen(text) : 0;
      // One byte is kept for the terminator: size 4 turns "hello" into "hel".
      if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
      memcpy(buffer, text ? text : "", n);
      static_cast<char *>(buffer)[n] = '\0';
    }
    return WKS_TEXT;
  }
  if (block->kinds[s] & kCellNumber) {
    // A smaller buffer is left untouched, yet the kind is still returned.
    if (size >= 4) memcpy(buffer, &block->values[s], 4);
    return WKS_NUMBER;
  }
  return WKS_EMPTY;
}

// Unlike GetCell, a bad place or a missing document reads as empty with no report.
int GetCellType(LONG row, LONG column) {
  const WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr || !ValidColumn(column) || !ValidRow(row)) return WKS_EMPTY;
  const CellBlock *block = BlockOf(doc->columns[column], row >> kBlockShift);
  if (block == nullptr) return WKS_EMPTY;
  uint8_t kind = block->kinds[row & (kBlockRows - 1)];
  return (kind & kCellText) ? WKS_TEXT : (kind & kCellNumber) ? WKS_NUMBER : WKS_EMPTY;
}
