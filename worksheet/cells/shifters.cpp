// Shifting the cells of one column or one row.

#include "cells/shifters.h"

#include <algorithm>
#include <vector>

#include "cells/cells.h"
#include "cells/cellslots.h"
#include "cells/rangecheck.h"
#include "msgids.h"
#include "report.h"

namespace {

const char kModule[] = "wksedit";

// The rows of the column's cells within the rows given, in order.
std::vector<LONG> CellRows(LONG column, LONG firstRow, LONG lastRow) {
  std::vector<LONG> rows;
  const WksDoc *doc = gWks.currentDoc;
  ForEachCell(doc->columns[column], firstRow, lastRow, [&](LONG row, uint8_t, uint32_t) {
    rows.push_back(row);
    return true;
  });
  return rows;
}

bool Usable(LONG first, LONG last, bool rows, LONG line) {
  const WksDoc *doc = gWks.currentDoc;
  bool ok = doc != nullptr && doc->columns != nullptr && first <= last &&
            (rows ? ValidRow(first) && ValidRow(last) && ValidColumn(line)
                  : ValidColumn(first) && ValidColumn(last) && ValidRow(line));
  if (!ok) WKS_INTERNAL(kModule);
  return ok;
}

// The column's stretch holds a cell.
bool HasCells(LONG column, LONG firstRow, LONG lastRow) {
  return FirstCellRow(gWks.currentDoc->columns[column], firstRow, lastRow) >= 0;
}

// Moves the column's stretch into the empty stretch of another column;
// false after reporting that the sheet may now be wrong.
bool MoveStretch(LONG from, LONG to, LONG firstRow, LONG lastRow) {
  if (!CopyPartCol(from, to, firstRow, lastRow)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdCopyFailed);
    return false;
  }
  ZapCol(from, firstRow, lastRow);
  return true;
}

bool UsableBlock(LONG c1, LONG c2, LONG r1, LONG r2) {
  const WksDoc *doc = gWks.currentDoc;
  bool ok = doc != nullptr && doc->columns != nullptr && c1 <= c2 && r1 <= r2 && ValidColumn(c1) &&
            ValidColumn(c2) && ValidRow(r1) && ValidRow(r2);
  if (!ok) WKS_INTERNAL(kModule);
  return ok;
}

}  // namespace

void ShiftColumnUp(LONG r1, LONG r2, LONG column) {
  if (!Usable(r1, r2, true, column)) return;
  LONG n = r2 - r1 + 1, last = gWks.currentDoc->lastRow;
  ClearBlock(r1, column, r2, column);
  if (last <= r2) return;
  for (LONG row : CellRows(column, r2 + 1, last))
    if (!MoveCellSlot(row, column, row - n, column)) return;
}

void ShiftColumnDown(LONG r1, LONG r2, LONG column) {
  if (!Usable(r1, r2, true, column)) return;
  LONG n = r2 - r1 + 1, last = gWks.currentDoc->lastRow;
  LONG from = last < WKS_LASTROW - n ? last : WKS_LASTROW - n;
  if (from < last) ClearBlock(from + 1, column, WKS_LASTROW, column);  // pushed off the sheet
  if (from >= r1) {
    std::vector<LONG> rows = CellRows(column, r1, from);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (!MoveCellSlot(*it, column, *it + n, column)) return;
  }
  ClearBlock(r1, column, r2, column);
}

void ShiftRowLeft(LONG c1, LONG c2, LONG row) {
  if (!Usable(c1, c2, false, row)) return;
  LONG n = c2 - c1 + 1, last = gWks.currentDoc->lastColumn;
  for (LONG c = c2 + 1; c <= last; ++c)
    if (!MoveCellSlot(row, c, row, c - n)) return;
  LONG rest = last - n + 1 > c1 ? last - n + 1 : c1;
  if (rest <= last) ClearBlock(row, rest, row, last);
}

void ShiftRowRight(LONG c1, LONG c2, LONG row) {
  if (!Usable(c1, c2, false, row)) return;
  LONG n = c2 - c1 + 1, last = gWks.currentDoc->lastColumn;
  LONG from = last < WKS_COLUMNS - 1 - n ? last : WKS_COLUMNS - 1 - n;
  for (LONG c = from; c >= c1; --c)
    if (!MoveCellSlot(row, c, row, c + n)) return;
  // Columns pushed past the last one were overwritten by the moves, or lie
  // within the gap.
  ClearBlock(row, c1, row, c2);
}

void ShiftColumnsLeft(LONG c1, LONG c2, LONG r1, LONG r2) {
  if (!UsableBlock(c1, c2, r1, r2)) return;
  WksDoc *doc = gWks.currentDoc;
  LONG n = c2 - c1 + 1;
  ClearBlock(r1, c1, r2, c2);
  // Columns with nothing in the rows have nothing to move.
  for (LONG s = c2 + 1; s <= doc->lastColumn; ++s)
    if (HasCells(s, r1, r2) && !MoveStretch(s, s - n, r1, r2)) break;
  ShrinkExtents(r1, c1);
  ShrinkExtents(r2, doc->lastColumn);
}

void ShiftColumnsRight(LONG c1, LONG c2, LONG r1, LONG r2) {
  if (!UsableBlock(c1, c2, r1, r2)) return;
  WksDoc *doc = gWks.currentDoc;
  LONG n = c2 - c1 + 1;
  LONG top = doc->lastColumn < WKS_COLUMNS - 1 - n ? doc->lastColumn : WKS_COLUMNS - 1 - n;
  // What would move past the last column is lost.
  for (LONG s = std::max(top + 1, c1); s <= top + n && s < WKS_COLUMNS; ++s) ZapCol(s, r1, r2);
  for (LONG s = top; s >= c1; --s)
    if (HasCells(s, r1, r2) && !MoveStretch(s, s + n, r1, r2)) break;
  ShrinkExtents(r1, c1);
  ShrinkExtents(r2, doc->lastColumn);
}
