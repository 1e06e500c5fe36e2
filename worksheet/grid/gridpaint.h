// Painting a grid window: headers, lines, cells and the inverted cell
// cursor, in the layout the window record holds, from its document (which
// is the current one while the window paints).
#pragma once

#include "records.h"

constexpr int kOverflowWidth = 23;  // '#' shown for a number too wide for its cell

// Paints the part `area` of the grid.
void PaintGrid(WksWnd &wnd, HDC dc, const RECT &area);
// Paints the cells of rows firstRow..lastRow of one column (visible ones).
void PaintColumn(WksWnd &wnd, HDC dc, LONG column, LONG firstRow, LONG lastRow);
// Toggles the cell cursor; twice restores the pixels. A null DC is the grid's own.
void InvertActiveCell(WksWnd &wnd, HDC dc);
bool IsCellVisible(const WksWnd &wnd, LONG row, LONG column);
// The pixel width a number's text takes: counted for Fixed format, else measured.
int NumberTextWidth(HDC dc, WORD format, const char *text);
// The pixels of a visible cell (row top + 1 to top + h - 2; column start
// to its right edge - 2); false when the cell is not visible.
bool CellPixels(const WksWnd &wnd, LONG row, LONG column, RECT *cell);
// The system font's metrics and the widths of '8', '.' and '-' (each with
// the character extra) in the DC.
void MeasureGridMetrics(HDC dc, SharedMetrics &m);
