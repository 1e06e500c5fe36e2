// The grid's mouse messages.
#pragma once

#include "records.h"

void GridButtonDown(WksWnd *wnd, int x, int y, UINT keys);
void GridMouseMove(WksWnd *wnd, int x, int y);
void GridButtonUp(WksWnd *wnd, int x, int y);
// The 200 ms timer of a press: a mark begins at the pointer cell.
void GridTimer(WksWnd *wnd);
// Sets the cell or column-edge cursor; false when the edit band shows its own.
bool GridSetCursor(WksWnd *wnd);
