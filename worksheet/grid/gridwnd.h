// The grid window ("WksClient") inside each worksheet window, and what it
// asks of the worksheet window that holds it.
#pragma once

#include "records.h"

constexpr int kGridId = 3080;
constexpr int kEditLineId = 3081;
constexpr int kIndicatorId = 3082;
// Window data of a "WksDoc" window: the created word, then the record the
// grid finds its window by.
constexpr int kDocWordCreated = 0;
constexpr int kDocWordRecord = 8;
constexpr int kDocWindowBytes = 16;

// What the grid asks of the worksheet window that holds it. The window's
// side hands it over once, when it registers the window classes; a member
// left null is passed over.
struct GridView {
  // An edit of the cell begins: the view records the cell (for undo).
  void (*editStarting)(LONG column, LONG row);
  // The window's layout was reset: the view shows the document's title.
  void (*showTitle)(WksWnd *wnd);
};
void SetGridView(const GridView &view);
// Tells the view that an edit of the cell begins.
void EditStarting(LONG column, LONG row);

LRESULT CALLBACK WksGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The profile's "WksSize" text: rows, then columns (a comma or blanks
// between), each at least 1 and at most the sheet's; false for anything else.
bool ParseWksSize(const char *text, LONG *rows, LONG *columns);
// Creates the grid window of a worksheet window and sets its scroll bars; 1, or 0.
int CreateGrid(HWND docWindow, WksWnd *wnd);
// Recomputes the layout from the grid's client size; repaints it all when
// the row-number column changed width.
void Relayout(WksWnd *wnd);
// Both scroll ranges and thumbs from the document's extents (`docWindow`
// null: the record's window).
void SetScrollBars(HWND docWindow, WksWnd *wnd, bool force);
// Scrolls the current window by a scroll-bar code; the new first visible
// row or column (0 for an unknown code).
LONG Scroll(HWND docWindow, int bar, int code, LONG value, bool fitCursor);
// Invalidates the rectangle's cells of the current window (all for null),
// recomputing its layout, scroll bars and title first when `reset`.
void InvalidateCells(WksWnd *wnd, const CellRect *cells, bool reset);
// The cell indicator's text, as "A:1".
void ShowActiveCellName(WksWnd *wnd);
