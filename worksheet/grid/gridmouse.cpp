// The grid's mouse: a press moves the active cell, a press held for 200 ms
// (or with Ctrl, or on a header) starts a mark that follows the mouse, and
// a press on a column edge in the header row drags the column's width.

#include "grid/gridmouse.h"

#include "grid/gridedit.h"
#include "grid/gridlayout.h"
#include "grid/gridpaint.h"
#include "grid/gridwnd.h"
#include "grid/marks.h"
#include "grid/redraw.h"
#include "tables.h"

namespace {

// A press captures the mouse, and the document's flag bits then decide what the moves and the
// release belong to: an edge drag, a mark or a plain click. GridMouseMove sets kGridOnEdge while
// the mouse is free, and GridButtonDown relies on it to tell a width drag from a cell press. The
// pressed cell is kept in pointerRow and pointerColumn, which GridTimer and GridButtonUp read
// later. The timer decides between click and mark: a release before it fires moves the active
// cell, a later one finishes the mark.
constexpr UINT_PTR kMarkTimer = 0;
constexpr UINT kMarkDelay = 200;
// In characters. The width shares its byte with the WKS_WIDTH_HIDDEN bit.
constexpr int kMaxWidth = 120;

// The width drag: the column (counted from the first visible one) and the
// line's last x.
LONG gDragColumn = -1;
int gDragX = 0;

// The bits live in the document, not in the window, so callers check wnd->doc for null first.
bool Has(const WksWnd *wnd, WORD bits) { return (wnd->doc->flags & bits) != 0; }
void SetBits(WksWnd *wnd, WORD bits) { wnd->doc->flags |= bits; }
void ClearBits(WksWnd *wnd, WORD bits) { wnd->doc->flags &= static_cast<WORD>(~bits); }

// Inverts a one-pixel line, so a second call with the same x erases it. Each line drawn must be
// erased at its own x before the grid beneath is repainted or moved.
void DragLine(WksWnd *wnd, int x) {
  HDC dc = GetDC(wnd->grid);
  if (dc == nullptr) return;
  RECT line = {x, wnd->headerTop, x + 1, wnd->gridBottom};
  InvertRect(dc, &line);
  ReleaseDC(wnd->grid, dc);
}

void StartTimer(WksWnd *wnd) {
  SetTimer(wnd->grid, kMarkTimer, kMarkDelay, nullptr);
  SetBits(wnd, kGridTimer);
}

// Shift leaves the active cell alone and extends from it. Otherwise the active cell moves to the
// pressed cell at once; a header press (row or column -1) leaves it where it was.
void BeginCellPress(WksWnd *wnd, UINT keys) {
  const bool shift = (keys & MK_SHIFT) != 0, control = (keys & MK_CONTROL) != 0;
  const bool cell = wnd->pointerRow >= 0 && wnd->pointerColumn >= 0;
  if (shift) {
    if (!ExtendFromActive(*wnd)) StartTimer(wnd);
    return;
  }
  // The cursor is an inversion: it has to be taken off the old cell before activeRow and
  // activeColumn change, then put on the new one.
  InvertActiveCell(*wnd, nullptr);
  if (cell) {
    wnd->activeRow = wnd->cursorRow = wnd->pointerRow;
    wnd->activeColumn = wnd->cursorColumn = wnd->pointerColumn;
  }
  InvertActiveCell(*wnd, nullptr);
  ClearBits(wnd, kGridMarking | kGridJustMarked | kGridKeyMark);
  // Without Ctrl the earlier marks are dropped, and a press on a cell waits for the timer. With
  // Ctrl, or on a header, the mark begins at once below.
  if (!control) {
    if (wnd->markCount > 0) DrawMarks(*wnd, nullptr);
    wnd->markCount = 0;
    if (cell) {
      StartTimer(wnd);
      return;
    }
  }
  wnd->anchorColumn = wnd->pointerColumn;
  wnd->anchorRow = wnd->pointerRow;
  if (BeginMark(*wnd, wnd->pointerColumn, wnd->pointerRow))
    SetBits(wnd, kGridMarking | kGridJustMarked);
  else
    ClearBits(wnd, kGridMarking | kGridCaptured | kGridJustMarked);
}

// `k` counts from the first visible column and edges[k] is that column's left edge. A column spans
// its width + 1 characters, so the distance is rounded and one taken off: 50 pixels at 8 per
// character are 6.25, and 6.25 - 0.5 truncates to width 5. Under half a character hides the
// column.
void EndColumnDrag(WksWnd *wnd, LONG k, int x) {
  WksDoc *doc = wnd->doc;
  LONG column = wnd->firstColumn + k;
  if (column < 0 || column > kLastColumn) return;
  WksColumn &col = doc->columns[column];
  double w = (x - wnd->edges[k]) / static_cast<double>(GridCharWidth());
  if (w < 0.5) {
    col.width |= WKS_WIDTH_HIDDEN;
    if (column == wnd->activeColumn)
      wnd->activeColumn = wnd->cursorColumn = NextVisibleColumn(doc->columns, column, 1, wnd->activeColumn);
  } else {
    int width = static_cast<int>(w - 0.5);
    if (width > kMaxWidth) width = kMaxWidth;
    if (width == 0) width = 1;
    // A hidden column is written even when its number is unchanged, since that clears the hidden
    // bit.
    if (width != (col.width & ~WKS_WIDTH_HIDDEN) || ColumnHidden(col)) col.width = static_cast<BYTE>(width);
  }
  Relayout(wnd);
  // Every column to the right moves too, so the block runs to the last column; row -1 takes in the
  // header row.
  CellRect cells = {column, -1, kLastColumn, WKS_LASTROW};
  RedrawDocument(doc, &cells, false, true);
}

}  // namespace

void GridButtonDown(WksWnd *wnd, int x, int y, UINT keys) {
  if (wnd->doc == nullptr) return;
  // The indicator is 10 characters wide and the edit line starts at 11, so this skips the
  // indicator and the gap after it.
  if (y < wnd->headerTop && x <= wnd->indicatorWidth + GridCharWidth()) return;
  SetCapture(wnd->grid);
  SetBits(wnd, kGridCaptured);
  if (Has(wnd, kGridEditFocus)) {
    CommitEdit();
    // Committing can end with the window closed, so the record is tested before it is touched
    // again.
    if (!IsLiveWnd(wnd)) return;
    SetScrollBars(nullptr, wnd, false);
    UpdateEditLine(wnd);
    ClearBits(wnd, kGridEditFocus | kGridCaret);
    SetFocus(wnd->grid);
  }
  if (Has(wnd, kGridOnEdge)) {
    // The flag only says that the last move was over an edge; the index comes from this pixel. If
    // no edge is here, the press goes on as a cell press.
    int k = GridHitColumnEdge(*wnd, x, y);
    if (k > 0) {
      gDragColumn = k - 1;
      gDragX = x;
      // The pointer is held in the header row and right of the column's left edge, so the dragged
      // width cannot turn negative.
      RECT confine = {wnd->edges[k - 1], wnd->rowHeight, wnd->clientWidth, 2 * wnd->rowHeight};
      POINT a = {confine.left, confine.top}, b = {confine.right, confine.bottom};
      ClientToScreen(wnd->grid, &a);
      ClientToScreen(wnd->grid, &b);
      RECT screen = {a.x, a.y, b.x, b.y};
      ClipCursor(&screen);
      DragLine(wnd, x);
      return;
    }
    ClearBits(wnd, kGridOnEdge);
  }
  LONG column, row;
  GridHitTest(*wnd, x, y, &column, &row);
  if (column > kLastColumn || row > WKS_LASTROW) return;
  wnd->pointerColumn = column;
  wnd->pointerRow = row;
  BeginCellPress(wnd, keys);
}

void GridMouseMove(WksWnd *wnd, int x, int y) {
  if (wnd->doc == nullptr) return;
  if (Has(wnd, kGridCaptured) && Has(wnd, kGridOnEdge)) {
    DragLine(wnd, gDragX);
    DragLine(wnd, x);
    gDragX = x;
    return;
  }
  if (Has(wnd, kGridMarking) && !Has(wnd, kGridKeyMark)) {
    LONG column, row;
    GridHitTest(*wnd, x, y, &column, &row);
    // Over a header the mark extends to row or column 0.
    ExtendMark(*wnd, row < 0 ? 0 : row, column < 0 ? 0 : column);
    return;
  }
  if (!Has(wnd, kGridCaptured)) {
    if (GridHitColumnEdge(*wnd, x, y))
      SetBits(wnd, kGridOnEdge);
    else
      ClearBits(wnd, kGridOnEdge);
    if (y < wnd->rowHeight && x > wnd->indicatorWidth) {
      SetBits(wnd, kGridOverBand);
      ClearBits(wnd, kGridOnEdge);
    } else {
      ClearBits(wnd, kGridOverBand);
    }
  }
}

void GridButtonUp(WksWnd *wnd, int x, int y) {
  if (wnd->doc == nullptr || !Has(wnd, kGridCaptured)) return;
  ReleaseCapture();
  ClearBits(wnd, kGridCaptured);
  if (Has(wnd, kGridOnEdge)) {
    // The line is erased before EndColumnDrag lays the grid out anew, while the pixels under it
    // are still the ones inverted.
    DragLine(wnd, gDragX);
    ClipCursor(nullptr);
    ClearBits(wnd, kGridOnEdge);
    if (gDragColumn >= 0) EndColumnDrag(wnd, gDragColumn, x);
    gDragColumn = -1;
    return;
  }
  (void)y;
  if (Has(wnd, kGridTimer)) {
    KillTimer(wnd->grid, kMarkTimer);
    ClearBits(wnd, kGridTimer);
  }
  if (Has(wnd, kGridMarking)) {
    AddCurrentMark(*wnd);
    // After a mark only the cursor position moves to the pressed cell; the active cell stays.
    wnd->cursorColumn = wnd->pointerColumn < 0 ? 0 : wnd->pointerColumn;
    wnd->cursorRow = wnd->pointerRow < 0 ? 0 : wnd->pointerRow;
    ClearBits(wnd, kGridMarking | kGridKeyMark);
  } else {
    InvertActiveCell(*wnd, nullptr);
    if (wnd->pointerColumn <= kLastColumn && wnd->pointerRow <= WKS_LASTROW) {
      wnd->activeRow = wnd->pointerRow < 0 ? 0 : wnd->pointerRow;
      wnd->activeColumn = wnd->pointerColumn < 0 ? 0 : wnd->pointerColumn;
    }
    wnd->cursorRow = wnd->activeRow;
    wnd->cursorColumn = wnd->activeColumn;
    InvertActiveCell(*wnd, nullptr);
    ClearBits(wnd, kGridJustMarked);
  }
  if (Has(wnd, kGridEditFocus)) EditStarting(wnd->activeColumn, wnd->activeRow);
  UpdateEditLine(wnd);
}

void GridTimer(WksWnd *wnd) {
  // A Windows timer repeats until killed, and one press needs a single tick.
  KillTimer(wnd->grid, kMarkTimer);
  // KillTimer does not remove a WM_TIMER already queued, so a tick arriving after the release is
  // recognised by the cleared flag.
  if (wnd->doc == nullptr || !Has(wnd, kGridTimer)) return;
  ClearBits(wnd, kGridTimer);
  wnd->anchorColumn = wnd->pointerColumn;
  wnd->anchorRow = wnd->pointerRow;
  if (BeginMark(*wnd, wnd->pointerColumn, wnd->pointerRow)) SetBits(wnd, kGridMarking | kGridJustMarked);
}

bool GridSetCursor(WksWnd *wnd) {
  if (wnd->doc == nullptr) return false;
  POINT p;
  // WM_SETCURSOR comes ahead of the mouse move that would update the flags, so the band is tested
  // here from the pointer itself. Leaving the band is noted only in GridMouseMove.
  if (GetCursorPos(&p) && ScreenToClient(wnd->grid, &p) && p.y < wnd->rowHeight && p.x > wnd->indicatorWidth) {
    SetBits(wnd, kGridOverBand);  // the edit line shows its own cursor
    ClearBits(wnd, kGridOnEdge);
  }
  if (Has(wnd, kGridOverBand)) return false;
  SetCursor(gWks.metrics.cursors[Has(wnd, kGridOnEdge) ? 0 : 1]);
  return true;
}
