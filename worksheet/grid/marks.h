// Marks: up to 20 cell rectangles of a grid window and the mark being
// made, shown by inverting their pixels, and the walk over their union.
#pragma once

#include "records.h"

bool WholeColumnMark(const CellRect &mark);  // rows 0 to the last row
bool WholeRowMark(const CellRect &mark);     // columns 0 to 255
// The mark's pixels in the window's layout (a whole column with the header
// row, a whole row with the header column).
RECT MarkToPixels(const WksWnd &wnd, const CellRect &mark);
bool MarkMeetsView(const WksWnd &wnd, const CellRect &mark);
// True when some mark of the window overlaps the rectangle.
bool MarksMeet(const WksWnd &wnd, const CellRect &cells);
// Adds the current mark (normalised) to the list; 0 with 10030 "Too many
// marks!" when 20 are held, whatever the interaction state says.
int AddCurrentMark(WksWnd &wnd);
// The next run of marked cells within the document's last column and row:
// `run` holds the previous run, or a first row of -1 to start. 1 and the
// run, or 0 at the end. Rows that no mark covers are passed over at once.
int NextMarkedRun(const WksWnd &wnd, const WksDoc &doc, CellRect *run);
// Inverts every mark that meets the view, each pixel once, and the mark
// being made; twice restores. A null DC is the grid's own.
void DrawMarks(WksWnd &wnd, HDC dc);
// A new current mark at the cell (column -1 a whole row, row -1 a whole
// column, both the sheet), drawn; 0 when 20 marks are held (reported).
int BeginMark(WksWnd &wnd, LONG column, LONG row);
// Stretches the current mark from the anchor towards the cell, scrolling
// one line when the cell lies outside the view; redraws the difference.
void ExtendMark(WksWnd &wnd, LONG row, LONG column);
// Shift+click: a mark from the active cell to the pointer cell, or the
// last mark taken back when one was just made. 0 when 20 are held.
int ExtendFromActive(WksWnd &wnd);
