// The worksheet's side of the import filters: the cell sinks that store or
// measure the records a filter sends, and the three roads through a filter
// (a data file, a clipboard paste, a clipboard measuring pass).
#pragma once

#include <stdint.h>

#include "cells/cellrect.h"
#include "records.h"
#include "wsi.h"

constexpr WORD kRequestFile = WSIF_PRECHECK | WSIF_IMPORT | WSIF_STATUS | WSIF_DISABLEOWNER;        // 0x1B
constexpr WORD kRequestMemory = WSIF_PRECHECK | WSIF_IMPORT | WSIF_WAITCURSOR | WSIF_DISABLEOWNER;  // 0x17
constexpr WORD kRequestSpecial = kRequestMemory | WSIF_OPTIONS;                                     // 0x57
constexpr size_t kFilterTextMax = 299;  // characters of a text record kept

// Behind the user value of an import. Positions are summed in 64 bits.
struct WsiCellTarget {
  int64_t originRow;
  int64_t originColumn;
  int64_t lastRow;  // of the last cell record placed, before clipping
  int64_t lastColumn;
  int clipped;   // a cell fell beyond the sheet and was dropped
  int overflow;  // a number did not fit a 32-bit float
  WORD fileType;
  WksDoc *doc;
  HWKS handle;  // the document is looked up by it when one has gone
  // gWks.docsGone + 1 when the document was last found live; 0 before.
  uint64_t liveWhile;
  // For a paste: empty-cell records outside this block are dropped, so that
  // the empty cell a filter sends after a text's last line end clears no
  // cell below what was pasted.
  const CellRect *emptyBound = nullptr;
};

// Behind the user value of a measuring pass; the record's own positions.
struct WsiExtentTarget {
  int64_t firstColumn = WKS_COLUMNS - 1;
  int64_t firstRow = WKS_LASTROW;
  int64_t lastColumn = -(WKS_COLUMNS - 1);
  int64_t lastRow = -static_cast<int64_t>(WKS_LASTROW);
  int clipped = 0;
  WORD fileType = 0;
  WksDoc *doc = nullptr;
};

int WINAPI StoreFilterCell(const WSI_CELLREC *record, ULONG_PTR target);
int WINAPI MeasureFilterCell(const WSI_CELLREC *record, ULONG_PTR target);

// The document takes the data-file type of its first import.
void SetDataFileTypeFromFilter(WksDoc *doc, WORD code);
// The letter of a filter's data-file type code, 0 for none.
DWORD FileTypeLetter(WORD code);

// Reads the file through the filter chosen for it into the document at the
// origin: 1 read (also when the filter's options were cancelled), -1
// cancelled by the user, 0 failed. `lastRow`, when given, gets the row of
// the last cell placed (the origin row less one when none came).
int ReadFileThroughFilter(HWND owner, const char *path, LONG originRow, LONG originColumn, WksDoc *doc,
                          int64_t *lastRow);
// The same for data in memory through the named filter library; the origin
// may be negative when the data's first cell lies below or right of (0, 0).
// With `bound`, empty-cell records outside it are dropped.
int PasteThroughFilter(HWND owner, const char *library, const void *data, DWORD size, int64_t originRow,
                       int64_t originColumn, WksDoc *doc, bool special, const CellRect *bound = nullptr);
// Measures the data: the extents of its number and text cells (the start
// values when none came) in `extents` (first column, first row, last column, last row).
int MeasureThroughFilter(HWND owner, const char *library, const void *data, DWORD size, int64_t extents[4],
                         WksDoc *doc);
