// Range errors of the cell store.
#pragma once

#include "records.h"

enum class CellCheck {
  kSetCellColumn,
  kSetCellRow,
  kGetCellColumn,
  kGetCellRow,
  kGetColExtentsColumn,
  kZapColColumn,
  kCopyPartColColumn,
};

inline bool ValidColumn(LONG column) { return column >= 0 && column < WKS_COLUMNS; }
inline bool ValidRow(LONG row) { return row >= 0 && row <= WKS_LASTROW; }

// Reports a column or row out of range, as a diagnostic text when the key
// "bug" of section "Worksheet" of the instance's profile is set, else as an
// internal error.
void ReportRangeError(CellCheck check, int line);
#define WKS_RANGE_ERROR(check) ReportRangeError(check, __LINE__)
