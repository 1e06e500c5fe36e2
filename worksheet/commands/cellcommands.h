// Delete and Insert of the marked cells: the cells after the mark move up
// or left into it, or the cells from the mark move down or right to make
// room, under undo.
#pragma once

#include "records.h"

constexpr UINT kCmdDelete = 10136;
constexpr UINT kCmdInsert = 10137;

// 1 done or nothing to do (no mark among them), 0 cancelled or refused.
int DeleteCellsCommand(WksWnd *wnd);
int InsertCellsCommand(WksWnd *wnd);
// Dialogs 10172 and 10173: 0 Cancel, 1 the first way (up, down), 2 the
// second (left, right).
INT_PTR CALLBACK ShiftDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
