// The import bridge: a filter bound for one request, its records turned
// into cells of the document (or into the extents of a measuring pass).

#include "loading/importbridge.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cells/cells.h"
#include "context.h"
#include "findfile/findfile.h"
#include "format/cellfloat.h"
#include "loading/wsiload.h"
#include "report.h"
#include "tables.h"

namespace {

const char kModule[] = "wksfilei";

WsiLoader *LoaderOf(const WksDoc *doc) {
  return doc && doc->instance ? static_cast<WsiLoader *>(doc->instance->loader) : nullptr;
}

// A column-format record changes the column's entry, item by item.
void ApplyColumnFormat(WksColumn &column, const WsiColumnFormat &f) {
  if (f.mask & WSICF_WIDTH) {
    DWORD width = static_cast<DWORD>(f.width);
    column.width = static_cast<BYTE>((column.width & WKS_WIDTH_HIDDEN) | (width > 127 ? 127 : width));
  }
  if (f.mask & WSICF_FORMAT) {
    static const WORD kKinds[] = {0, WKSF_FIXED, WKSF_EXPONENTIAL, WKSF_GENERAL, WKSF_PERCENT, WKSF_CURRENCY};
    if (f.formatKind == 0)
      column.format = static_cast<WORD>((column.format & 0x03F0) | WKSF_DEFAULT);
    else if (f.formatKind >= 1 && f.formatKind <= 5)
      column.format = static_cast<WORD>((column.format & 0x07FF) | kKinds[f.formatKind]);
  }
  if (f.mask & WSICF_DIGITS) {
    DWORD digits = static_cast<DWORD>(f.digits);
    column.format = static_cast<WORD>((column.format & ~WKSF_DIGITS) | (digits > 9 ? 9 : digits));
  }
  if (f.mask & WSICF_ALIGN) {
    if (f.alignment >= 0 && f.alignment <= 3) column.format &= static_cast<WORD>(~(WKSF_CENTER | WKSF_RIGHT));
    if (f.alignment == 2) column.format |= WKSF_CENTER;
    if (f.alignment == 3) column.format |= WKSF_RIGHT;
  }
  if (f.mask & WSICF_THOUSANDS) column.format |= WKSF_THOUSANDS;
}

// The cell's place in the sheet; false (and the clipped flag) when it lies
// beyond the last row or column: such a cell is dropped, never written
// over the sheet's edge, and the clipping is reported once when the import
// ends. This is the chosen behaviour: a cell past column IV or the last row
// is not moved onto the last column or row, where it would put one
// column's (or row's) value into another's cell.
bool PlaceFilterCell(const WSI_CELLREC &record, WsiCellTarget &t, LONG &row, LONG &column) {
  int64_t r = t.originRow + record.row, c = t.originColumn + record.column;
  t.lastRow = r;
  t.lastColumn = c;
  if (r > WKS_LASTROW || c > WKS_COLUMNS - 1) {
    t.clipped = 1;
    return false;
  }
  // A negative place is refused by the store, which stops the import.
  row = r < 0 ? -1 : static_cast<LONG>(r);
  column = c < 0 ? -1 : static_cast<LONG>(c);
  return true;
}

struct Bound {
  WsiLoader *loader;
  WSI_TABLE table{};
  void *instance = nullptr;
  Bound(WsiLoader *l, const char *library) : loader(l) { instance = LoadImportFilter(loader, library, &table); }
  ~Bound() {
    if (instance) UnloadImportFilter(loader, &table);
  }
};

// The results of the filter as the worksheet's: 1 read, -1 cancelled, 0
// failed; a complete read gives a new document its data-file type.
int MapResult(int result, WORD fileType, WksDoc *doc) {
  switch (result) {
    case WSIR_DONE:
      if (IsLiveDoc(doc)) SetDataFileTypeFromFilter(doc, fileType);
      return 1;
    case WSIR_OPTIONSCANCELLED:
      return 1;
    case WSIR_USERCANCEL:
      return -1;
    default:
      return 0;
  }
}

int ReportAndMap(int result, const WsiCellTarget &t, WksDoc *doc) {
  if (t.clipped) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipped);
  if (t.overflow) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdFileOverflow);
  return MapResult(result, t.fileType, doc);
}

WsiCellTarget TargetFor(WksDoc *doc, LONG originRow, LONG originColumn) {
  WsiCellTarget t{};
  t.originRow = originRow < 0 ? 0 : originRow;
  t.originColumn = originColumn < 0 ? 0 : originColumn;
  t.lastRow = t.originRow - 1;
  t.lastColumn = t.originColumn - 1;
  t.doc = doc;
  t.handle = doc->handle;
  return t;
}

// The library of a clipboard filter, by the companion search.
bool LocateFilter(const WsiLoader *loader, const char *library, char *path) {
  if (library && FindSystemFile(loader->module, library, path, kLibraryPathMax, kIdCompanionSection, kIdCompanionKey))
    return true;
  WKS_REPORT(kModule, ZRMSG_FAILURE, kIdFilterNotFound);
  return false;
}

}  // namespace

DWORD FileTypeLetter(WORD code) {
  switch (code) {
    case 1:
      return 'A';
    case 2:
      return 'E';
    case 3:
    case 4:
      return 'B';
    case 5:
    case 6:
      return 'C';
    case 7:
    case 8:
    case 9:
      return 'D';
    default:
      return 0;
  }
}

void SetDataFileTypeFromFilter(WksDoc *doc, WORD code) {
  if (doc->fileType != 0) return;
  doc->flags &= static_cast<WORD>(~kDocFromOtherApp);
  doc->fileType = FileTypeLetter(code);
  if (code == 3) doc->flags |= kDocFromOtherApp;
  // A code the worksheet has no letter for leaves the user's default alone.
  if (doc->fileType == 0 || doc->instance == nullptr) return;
  char value[16];
  snprintf(value, sizeof value, "%d", static_cast<int>(doc->fileType));
  WritePrivateProfileString("Worksheet", "DataFileType", value, doc->instance->profilePath);
}

namespace {

// The document may have gone while the filter pumped messages; it is
// looked up again only when a document has been destroyed since it was
// last found.
bool TargetLive(WsiCellTarget &t) {
  if (t.liveWhile == gWks.docsGone + 1) return true;
  WksDoc *doc = DocFromHandle(t.handle);
  if (doc == nullptr || doc != t.doc) return false;
  t.liveWhile = gWks.docsGone + 1;
  return true;
}

// Most records of most files, inline in the sink: a number in range for
// a place inside the sheet, into a block of the current document that
// exists and holds no text there, stored as SetNumberCell stores it. False
// leaves the record, and the target's last place, to StoreNumber.
inline __attribute__((always_inline)) bool StoreNumberInBlock(const WSI_CELLREC *record, WsiCellTarget *t,
                                                              WksDoc *doc) {
  // One unsigned test each for a place below 0 or past the sheet's edge;
  // the column is tested before the row is summed, so that the two sums
  // stay two plain additions.
  const int64_t c = t->originColumn + record->column;
  if (static_cast<uint64_t>(c) > WKS_COLUMNS - 1) return false;
  const int64_t r = t->originRow + record->row;
  const double v = record->data.number;
  if (static_cast<uint64_t>(r) > WKS_LASTROW || doc->columns == nullptr || !FitsFloat(v)) return false;
  CellBlock *block = BlockOf(doc->columns[c], static_cast<int32_t>(r >> kBlockShift));
  const int s = static_cast<int>(r & (kBlockRows - 1));
  if (block == nullptr || (block->kinds[s] & kCellText)) return false;
  const float f = static_cast<float>(v);
  memcpy(&block->values[s], &f, sizeof f);
  block->kinds[s] = kCellNumber;
  WidenExtents(doc, static_cast<LONG>(r), static_cast<LONG>(c));
  doc->flags |= kDocModified;
  t->lastRow = r;
  t->lastColumn = c;
  return true;
}

// A number record: clipped, refused, an overflow or a new block.
__attribute__((noinline)) int StoreNumber(const WSI_CELLREC *record, WsiCellTarget *t) {
  LONG row = 0, column = 0;
  if (!PlaceFilterCell(*record, *t, row, column)) return 1;
  double v = record->data.number;
  if (FitsFloat(v))  // false for a NaN too
    return SetNumberCell(row, column, static_cast<float>(v)) ? 1 : 0;
  t->overflow = 1;
  return SetCell(row, column, "OVERFLOW", WKS_TEXT) ? 1 : 0;
}

// One record into the target's document, which is current.
int StoreRecord(const WSI_CELLREC *record, WsiCellTarget *t) {
  if (record->kind == WSIC_NUMBER) return StoreNumber(record, t);
  WksDoc *doc = t->doc;
  LONG row = 0, column = 0;
  switch (record->kind) {
    case WSIC_BEGIN:
      t->fileType = record->data.begin.fileType;
      return 1;
    case WSIC_TEXT: {
      if (!PlaceFilterCell(*record, *t, row, column)) return 1;
      const char *text = record->data.text ? record->data.text : "";
      std::string kept(text, strnlen(text, kFilterTextMax));
      return SetCell(row, column, kept.c_str(), WKS_TEXT) ? 1 : 0;
    }
    case WSIC_EMPTY:
      if (t->emptyBound) {
        const CellRect &b = *t->emptyBound;
        int64_t r = t->originRow + record->row, c = t->originColumn + record->column;
        if (r < b.firstRow || r > b.lastRow || c < b.firstColumn || c > b.lastColumn) return 1;
      }
      if (!PlaceFilterCell(*record, *t, row, column)) return 1;
      return SetCell(row, column, nullptr, WKS_EMPTY) ? 1 : 0;
    case WSIC_COLUMNFORMAT: {
      if (!(record->data.format.mask & WSICF_COLUMN)) return 1;
      int64_t c = t->originColumn + record->column;
      if (c < 0 || c > WKS_COLUMNS - 1) return 1;
      ApplyColumnFormat(doc->columns[c], record->data.format);
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

namespace {

// Any record, with every check.
__attribute__((noinline)) int StoreAnyRecord(const WSI_CELLREC *record, WsiCellTarget *t) {
  if (record == nullptr || t == nullptr || !TargetLive(*t)) return 0;
  // A file's load runs with its document current already.
  if (gWks.currentDoc == t->doc) return record->kind == WSIC_NUMBER ? StoreNumber(record, t) : StoreRecord(record, t);
  DocContext current(t->doc);
  if (!current.ok()) return 0;
  return StoreRecord(record, t);
}

}  // namespace

int WINAPI StoreFilterCell(const WSI_CELLREC *record, ULONG_PTR user) {
  auto *t = reinterpret_cast<WsiCellTarget *>(user);
  // Most records of a file's load: a number into a block that exists, with
  // the document known live and current; the rest takes every check.
  if (record && t && t->liveWhile == gWks.docsGone + 1 && gWks.currentDoc == t->doc && record->kind == WSIC_NUMBER &&
      StoreNumberInBlock(record, t, t->doc))
    return 1;
  return StoreAnyRecord(record, t);
}

int WINAPI MeasureFilterCell(const WSI_CELLREC *record, ULONG_PTR user) {
  auto *t = reinterpret_cast<WsiExtentTarget *>(user);
  if (record == nullptr || t == nullptr) return 1;
  if (record->kind == WSIC_BEGIN) {
    t->fileType = record->data.begin.fileType;
    return 1;
  }
  // Empty cells do not widen the block: a text's last line end makes one.
  if (record->kind != WSIC_NUMBER && record->kind != WSIC_TEXT) return 1;
  int64_t row = record->row, column = record->column;
  if (row > WKS_LASTROW) {
    t->clipped = 1;
    row = WKS_LASTROW;
  }
  if (column > WKS_COLUMNS - 1) {
    t->clipped = 1;
    column = WKS_COLUMNS - 1;
  }
  if (column < t->firstColumn) t->firstColumn = column;
  if (row < t->firstRow) t->firstRow = row;
  if (column > t->lastColumn) t->lastColumn = column;
  if (row > t->lastRow) t->lastRow = row;
  return 1;
}

int ReadFileThroughFilter(HWND owner, const char *path, LONG originRow, LONG originColumn, WksDoc *doc,
                          int64_t *lastRow) {
  WsiLoader *loader = LoaderOf(doc);
  if (loader == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  char library[kLibraryPathMax];
  if (FindFilterForFile(loader, kIdFilterSection, path, library) != 1) return 0;
  WsiCellTarget t = TargetFor(doc, originRow, originColumn);
  int result = 0;
  for (;;) {
    {
      Bound filter(loader, library);
      if (filter.instance == nullptr) return 0;
      filter.table.cellSink = StoreFilterCell;
      WSI_REQUEST request{};
      request.flags = kRequestFile;
      request.owner = owner;
      request.path = path;
      request.table = &filter.table;
      request.userValue = reinterpret_cast<ULONG_PTR>(&t);
      result = filter.table.importFile ? filter.table.importFile(filter.instance, &request) : WSIR_BADINSTANCE;
    }
    if (result == WSIR_NOFILE) {
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdUnableToOpen, path);
      break;
    }
    // The file is not of the kind of the filter chosen: the user may choose another.
    if (result == WSIR_PRECHECKFAILED && AskFilterType(loader, kIdFilterSection, path, library) == 1) continue;
    break;
  }
  if (lastRow) *lastRow = t.lastRow;
  return ReportAndMap(result, t, doc);
}

int PasteThroughFilter(HWND owner, const char *library, const void *data, DWORD size, int64_t originRow,
                       int64_t originColumn, WksDoc *doc, bool special, const CellRect *bound) {
  WsiLoader *loader = LoaderOf(doc);
  char path[kLibraryPathMax];
  if (loader == nullptr || !LocateFilter(loader, library, path)) return 0;
  Bound filter(loader, path);
  if (filter.instance == nullptr) return 0;
  WsiCellTarget t = TargetFor(doc, 0, 0);
  t.originRow = originRow;
  t.originColumn = originColumn;
  t.lastRow = originRow - 1;
  t.emptyBound = bound;
  filter.table.cellSink = StoreFilterCell;
  WSI_REQUEST request{};
  request.flags = special ? kRequestSpecial : kRequestMemory;
  request.owner = owner;
  request.path = "";
  request.table = &filter.table;
  request.userValue = reinterpret_cast<ULONG_PTR>(&t);
  int result =
      filter.table.importMemory ? filter.table.importMemory(filter.instance, &request, data, size) : WSIR_BADINSTANCE;
  return ReportAndMap(result, t, doc);
}

int MeasureThroughFilter(HWND owner, const char *library, const void *data, DWORD size, int64_t extents[4],
                         WksDoc *doc) {
  WsiExtentTarget t;
  t.doc = doc;
  auto copyOut = [&] {
    extents[0] = t.firstColumn;
    extents[1] = t.firstRow;
    extents[2] = t.lastColumn;
    extents[3] = t.lastRow;
  };
  WsiLoader *loader = LoaderOf(doc);
  char path[kLibraryPathMax];
  if (loader == nullptr || !LocateFilter(loader, library, path)) {
    copyOut();
    return 0;
  }
  int result = WSIR_BADINSTANCE;
  {
    Bound filter(loader, path);
    if (filter.instance) {
      filter.table.cellSink = MeasureFilterCell;
      WSI_REQUEST request{};
      request.flags = kRequestMemory;
      request.owner = owner;
      request.path = "";
      request.table = &filter.table;
      request.userValue = reinterpret_cast<ULONG_PTR>(&t);
      if (filter.table.importMemory) result = filter.table.importMemory(filter.instance, &request, data, size);
    }
  }
  copyOut();
  if (t.clipped) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipped);
  return MapResult(result, t.fileType, doc);
}
