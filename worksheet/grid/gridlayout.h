// The grid's arithmetic: which rows and columns a window shows, where their
// edges lie, what the scroll bars say, where a scroll goes, and which cell
// or column edge a pixel falls on. Nothing here draws or asks the window
// manager; the window code reads the client size into the record and acts
// on the answers.
#pragma once

#include <stdint.h>

#include "records.h"

constexpr LONG kLastColumn = WKS_COLUMNS - 1;
constexpr LONG kVerticalScale = 1000;  // the vertical thumb's range at most
constexpr LONG kMinScrollRange = 19;
constexpr int kEdgeZone = 6;  // pixels either side of a column edge

// The character width and row height of the shared metrics, each at least 1.
int GridCharWidth();
int GridRowHeight();

bool ColumnHidden(const WksColumn &column);
// Characters a column takes: its width + 1, or 0 when hidden.
int ColumnSpan(const WksColumn &column);

// Digits reserved for row numbers when the last visible (0-based) row is `last`.
LONG HeaderDigits(LONG last);

// Recomputes the visible range and the edges from the record's client size,
// row height and first visible row and column; true when the header digits
// changed (the whole window is then to be repainted).
bool LayoutGrid(WksWnd &wnd, const WksColumn *columns, int cw);

// What the scroll bars are to show for the document's extents.
struct ScrollBarValues {
  LONG verticalMax;    // M, kept as the vertical range
  LONG verticalShown;  // min(M, 1000): the range set
  LONG verticalPos;
  LONG horizontalMax;
  LONG horizontalPos;
};
ScrollBarValues ComputeScrollBars(const WksWnd &wnd, const WksDoc &doc);

// Scroll-bar codes.
constexpr int kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3;
constexpr int kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollTo = 0xFFFF;
constexpr int kBarHorizontal = 0, kBarVertical = 1;

// Where a scroll goes and what it moves. `layout` is the record's layout
// with the new first row or column, ready to be stored.
struct ScrollPlan {
  bool handled;   // a known code
  LONG target;    // the new first visible row or column
  int64_t shift;  // pixels the picture moves (down or right positive)
  RECT area;      // the part of the window that scrolls
  bool repaint;   // the shift reaches across the area: repaint it instead
};
// `value` is the thumb position or target, or for codes 0 to 3 the amount
// (at least 1); `fitCursor` asks a horizontal line down to bring the cursor
// column in whole. May unhide a column (NextVisibleColumn).
ScrollPlan PlanScroll(const WksWnd &wnd, WksColumn *columns, LONG docLastRow, int bar, int code, LONG value,
                      bool fitCursor, int cw, WksWnd *layout);

// The cell under a pixel: column -1 for the header column, row -1 for the
// header row and band, the last visible + 1 beyond the grid; true inside the cells.
bool GridHitTest(const WksWnd &wnd, int x, int y, LONG *column, LONG *row);
// The index k >= 1 of the column edge under a pixel of the header row; the
// column resized is first visible + k - 1. 0 when there is none.
int GridHitColumnEdge(const WksWnd &wnd, int x, int y);

// A column that is not hidden near `column`; with every column right of it
// and left of it hidden, the column given is unhidden and answered.
LONG NextVisibleColumn(WksColumn *columns, LONG column, int direction, LONG activeColumn);
