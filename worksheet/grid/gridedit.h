// In-place editing of the active cell through the edit line, and moving
// the active cell from the keyboard.
#pragma once

#include "records.h"

constexpr int kEditMax = 255;  // characters the edit line takes

// True when the text is a number. With `quotes`, a text starting with a
// quote is read after it, and a quoted number loses its quote (in place)
// and answers false, so that the caller keeps it as a text.
bool ReadsAsNumber(char *text, bool quotes);
// The cell's kind and its text into a buffer of `size` bytes (cut to fit):
// numbers in the column's format word when `columnFormat`, else in 0x2007.
int GetCellEditText(LONG row, LONG column, char *buffer, int size, bool columnFormat);
// The active cell's text into the edit line (a text that reads as a number
// with a quote before it) and its name into the indicator.
void UpdateEditLine(WksWnd *wnd);
// Paints one visible cell with the text given (mode 0: a number when it
// reads as one; 1 a number; 2 or 3 a text). A null DC is the grid's own.
void PaintCellText(WksWnd &wnd, HDC dc, LONG row, LONG column, const char *text, int mode);
// Moves the active cell (or with Shift the cursor, extending a mark).
void MoveActiveCell(WksWnd *wnd, LONG row, LONG column, bool shift, bool control);
// The grid's keyboard: key-down, Shift's release and characters.
void GridKeyDown(WksWnd *wnd, UINT key, LPARAM lParam);
void GridKeyUp(WksWnd *wnd, UINT key);
void GridChar(WksWnd *wnd, UINT ch);
// The edit line's notifications at the grid (EN_SETFOCUS, EN_CHANGE).
void EditLineNotice(WksWnd *wnd, UINT code);
// Subclasses the edit line of a new grid.
void SubclassEditLine(WksWnd *wnd);
