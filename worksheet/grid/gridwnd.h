// The grid window ("WksClient") inside each worksheet window, and the
// worksheet window's ("WksDoc") procedure.
#pragma once

#include "records.h"

constexpr int kGridId = 3080;
constexpr int kEditLineId = 3081;
constexpr int kIndicatorId = 3082;
// Window data of a "WksDoc" window: the created word, then the record.
constexpr int kDocWordCreated = 0;
constexpr int kDocWordRecord = 8;
constexpr int kDocWindowBytes = 16;
extern const char kDocProperty[];  // "pWksDoc"

LRESULT CALLBACK WksDocWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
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
// The cell indicator's text, as "A:1".
void ShowActiveCellName(WksWnd *wnd);
