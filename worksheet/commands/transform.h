// The Transform command: one column filled from a formula over the other
// columns, row by row, with its dialog, undo and progress.
#pragma once

#include "records.h"

// The Transform settings of an instance; the dialog opens with the last
// formula and rows.
struct PermMathMem {
  char formula[256];  // default "C = A + B"
  int32_t firstRow;   // 1-based; 0 until a range was first set
  int32_t lastRow;
};

constexpr int kTransformDialogId = 10179;
constexpr int32_t kTransformRowMax = 1073741824;  // rows counted from 1

// The settings block, or null after reporting.
PermMathMem *OpenPermMathMem();
void ClosePermMathMem(PermMathMem *settings);

// The destination column 0 to 255 of "XY = ...", letters of either case,
// or -1.
LONG ParseDestination(const char *formula);
// The dialog, the undo record, then TransformColumn, for the current window
// and document.
void TransformCommand(HWND owner);
// Evaluates the formula for rows first to last (1-based) of the current
// document into the destination column. 1 when the run took place (also
// when it was cancelled or stopped), 0 when the formula did not compile.
int TransformColumn(HWND owner, const char *formula, LONG firstRow, LONG lastRow, LONG destination);
INT_PTR CALLBACK TransformDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
