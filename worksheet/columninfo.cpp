// Column facts for the host: wksGetColumnInfo and WksCommand.

#include <math.h>
#include <string.h>

#include "cells/cells.h"
#include "cells/rangecheck.h"
#include "commands/moments.h"
#include "context.h"
#include "entries.h"
#include "report.h"
#include "tables.h"

namespace {

const char kModule[] = "wksinter";

float AsFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

bool NeedsData(int code) { return code != WKSCI_HASDATA && code != WKSCI_COUNT; }

// The facts of one column of the current document over its own rows.
int ColumnInfo(const WksDoc *doc, int code, int column, void *data) {
  if (code == WKSCI_HASDATA) {
    if (!ValidColumn(column)) {
      WKS_RANGE_ERROR(CellCheck::kGetColExtentsColumn);
      return 0;
    }
    if (doc->firstRow > doc->lastRow) return 0;
    return FirstCellRow(doc->columns[column], doc->firstRow, doc->lastRow) >= 0 ? 1 : 0;
  }
  LONG first, last;
  if (!GetColExtents(column, &first, &last)) return 0;
  const WksColumn &c = doc->columns[column];
  if (code == WKSCI_ROWS) {
    int32_t rows[2] = {first, last};
    memcpy(data, rows, sizeof rows);
    return 1;
  }

  float low = 0, high = 0;
  if (code == WKSCI_WITHIN) {
    memcpy(&low, data, sizeof low);
    memcpy(&high, static_cast<char *>(data) + sizeof low, sizeof high);
  }
  int count = 0;
  float min = 0, max = 0;
  LONG firstNumber = -1, lastNumber = -1;
  Moments moments;
  ForEachCell(c, first, last, [&](LONG row, uint8_t kind, uint32_t bits) {
    if (!(kind & kCellNumber)) return true;
    float v = AsFloat(bits);
    if (code == WKSCI_WITHIN && !(low <= v && v <= high)) return true;
    if (count == 0 || v < min) min = v;
    if (count == 0 || v > max) max = v;
    if (firstNumber < 0) firstNumber = row;
    lastNumber = row;
    moments.Add(v);
    ++count;
    return true;
  });
  if (count == 0 || code == WKSCI_COUNT) return count;
  switch (code) {
    case WKSCI_RANGE:
    case WKSCI_WITHIN: {
      float out[2] = {min, max};
      memcpy(data, out, sizeof out);
      break;
    }
    case WKSCI_MOMENTS: {
      double n = count;
      double out[3] = {n, moments.sum / n, moments.Deviation()};
      memcpy(data, out, sizeof out);
      break;
    }
    case WKSCI_NUMROWS: {
      int32_t out[2] = {firstNumber, lastNumber};
      memcpy(data, out, sizeof out);
      break;
    }
  }
  return count;
}

}  // namespace

int WINAPI wksGetColumnInfo(HWKS handle, int code, int column, void *data) {
  if (code < WKSCI_HASDATA || code > WKSCI_NUMROWS) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksGetColumnInfo - invalid hWks passed");
    return 0;
  }
  if (NeedsData(code) && data == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  DocContext context(doc);
  return context.ok() ? ColumnInfo(doc, code, column, data) : 0;
}

int WINAPI WksCommand(int code, HWKS handle, int columnX, int columnY, void *data) {
  if (code != WKSCMD_RANGES && code != WKSCMD_ROWS) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "WksCommand - invalid hWks passed");
    return 0;
  }
  if (data == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  DocContext context(doc);
  if (!context.ok()) return 0;
  LONG firstX, lastX, firstY, lastY;
  if (!GetColExtents(columnX, &firstX, &lastX) || !GetColExtents(columnY, &firstY, &lastY)) return 0;
  LONG first = firstX > firstY ? firstX : firstY, last = lastX < lastY ? lastX : lastY;
  const WksColumn &y = doc->columns[columnY];
  int count = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  LONG firstRow = -1, lastRow = -1;
  ForEachCell(doc->columns[columnX], first, last, [&](LONG row, uint8_t kind, uint32_t bits) {
    if (!(kind & kCellNumber)) return true;
    const CellBlock *block = BlockOf(y, row >> kBlockShift);
    int s = row & (kBlockRows - 1);
    if (block == nullptr || !(block->kinds[s] & kCellNumber)) return true;
    float vx = AsFloat(bits), vy = AsFloat(block->values[s]);
    if (count == 0 || vx < minX) minX = vx;
    if (count == 0 || vx > maxX) maxX = vx;
    if (count == 0 || vy < minY) minY = vy;
    if (count == 0 || vy > maxY) maxY = vy;
    if (firstRow < 0) firstRow = row;
    lastRow = row;
    ++count;
    return true;
  });
  if (count == 0) return 0;
  if (code == WKSCMD_RANGES) {
    float out[4] = {minX, maxX, minY, maxY};
    memcpy(data, out, sizeof out);
  } else {
    int32_t out[2] = {firstRow, lastRow};
    memcpy(data, out, sizeof out);
  }
  return count;
}
