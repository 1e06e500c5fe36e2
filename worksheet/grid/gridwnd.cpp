// The grid window: its band (indicator and edit line), layout from the
// client size, painting, the scroll bars of the enclosing worksheet window,
// scrolling, and invalidation of cell blocks.

#include "grid/gridwnd.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "context.h"
#include "format/utils.h"
#include "grid/gridedit.h"
#include "grid/gridlayout.h"
#include "grid/gridmouse.h"
#include "grid/gridpaint.h"
#include "grid/marks.h"
#include "report.h"
#include "tables.h"

namespace {

// WksGridWndProc finds the window record for each message and runs the handler between PushWksWnd
// and PopWksWnd. Relayout reads the client size into the record and has the edges computed;
// painting, scrolling and invalidation then work from those stored edges. So a change of the first
// row or column, or of a column width, needs Relayout before anything uses the edges. The scroll
// bars belong to the enclosing worksheet window, and their ranges are remembered in the record so
// that they are set only when they change. Some calls can end with the window closed, after which
// IsLiveWnd must be asked before the record is used.
const char kModule[] = "wkscore";

// Callbacks to the host's view. They start out null, and each is tested before it is called.
GridView gView{};

// The record of a grid window: its parent's, or the one being created.
WksWnd *GridRecord(HWND grid) {
  HWND parent = GetParent(grid);
  auto *wnd = parent ? reinterpret_cast<WksWnd *>(GetWindowLongPtr(parent, kDocWordRecord)) : nullptr;
  if (wnd == nullptr) wnd = gWks.wndCreating;
  // A record that is no longer live is answered as null, which sends the message to DefWindowProc.
  return IsLiveWnd(wnd) ? wnd : nullptr;
}

// With 8-pixel characters and a client 640 wide, the indicator takes x 1 to 80 and the edit line
// starts at 88 with width 640 - 80 - 16 = 544, leaving one character free at the right. In a
// narrow window the edit line keeps 10 characters and runs past the edge.
void PlaceBand(WksWnd *wnd, int width) {
  const int cw = GridCharWidth();
  int height = wnd->headerTop - 2;
  MoveWindow(wnd->indicator, 1, 1, 10 * cw - 1, height, TRUE);
  int edit = width - 10 * cw - 2 * cw;
  if (edit < 10 * cw) edit = 10 * cw;
  MoveWindow(wnd->editLine, 11 * cw, 1, edit, height, TRUE);
}

int OnCreate(HWND grid, WksWnd *wnd) {
  // Stored already here, because CreateWindow has not yet returned to CreateGrid while the steps
  // below run.
  wnd->grid = grid;
  wnd->rowHeight = GridRowHeight();
  wnd->headerTop = wnd->rowHeight;
  wnd->indicatorWidth = 10 * GridCharWidth();
  HINSTANCE module = gWks.module;
  wnd->indicator = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, grid,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIndicatorId)), module, nullptr);
  wnd->editLine = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0,
                               0, 0, grid, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditLineId)), module, nullptr);
  // Answering -1 to WM_CREATE makes Windows destroy the window, and CreateWindow in CreateGrid
  // then returns null.
  if (wnd->indicator == nullptr || wnd->editLine == nullptr) return -1;
  SubclassEditLine(wnd);
  UpdateEditLine(wnd);
  return 0;
}

void OnPaint(HWND grid, WksWnd *wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(grid, &ps);
  if (dc == nullptr) return;
  // PaintGrid and DrawMarks work on a saved state, so that the cursor below is drawn with the clip
  // BeginPaint set.
  int saved = SaveDC(dc);
  if (saved == 0) WKS_INTERNAL(kModule);
  PaintGrid(*wnd, dc, ps.rcPaint);
  DrawMarks(*wnd, dc);
  if (saved != 0 && !RestoreDC(dc, saved)) WKS_INTERNAL(kModule);
  // Last, over the fresh picture. The paint clip keeps the inversion to the pixels just repainted;
  // a part of the cursor outside it is still on screen and must not be toggled.
  InvertActiveCell(*wnd, dc);
  EndPaint(grid, &ps);
}

// Moves the thumb only; the ranges are left to SetScrollBars.
void SetThumb(WksWnd *wnd, int bar) {
  if (wnd->window == nullptr || wnd->doc == nullptr) return;
  ScrollBarValues v = ComputeScrollBars(*wnd, *wnd->doc);
  if (bar == kBarVertical)
    SetScrollPos(wnd->window, SB_VERT, v.verticalPos, TRUE);
  else
    SetScrollPos(wnd->window, SB_HORZ, v.horizontalPos, TRUE);
}

}  // namespace

void ShowActiveCellName(WksWnd *wnd) {
  if (wnd->indicator == nullptr) return;
  char name[8], text[32];
  ColumnToLetters(name, wnd->activeColumn);
  // Rows are stored from 0 and shown from 1, so row 4 reads 5 after the colon.
  snprintf(text, sizeof text, "%s:%ld", name, static_cast<long>(wnd->activeRow) + 1);
  SetWindowText(wnd->indicator, text);
}

// Takes two whole numbers split by blanks, a comma or both: "100,20" gives 100 rows and 20
// columns. A missing second number, trailing text or a value outside the sheet's limits fails, and
// the outputs are written only on success.
bool ParseWksSize(const char *text, LONG *rows, LONG *columns) {
  if (text == nullptr) return false;
  char *end = nullptr;
  // strtoll reports overflow through errno and does not clear it on success, so an older error
  // would otherwise fail a good number.
  errno = 0;
  long long r = strtoll(text, &end, 10);
  if (end == text || errno) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end == ',') ++end;
  const char *second = end;
  long long c = strtoll(second, &end, 10);
  if (end == second || errno) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  if (r < 1 || r > int64_t{WKS_LASTROW} + 1 || c < 1 || c > WKS_COLUMNS) return false;
  *rows = static_cast<LONG>(r);
  *columns = static_cast<LONG>(c);
  return true;
}

int CreateGrid(HWND docWindow, WksWnd *wnd) {
  HWND grid = CreateWindow("WksClient", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, docWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridId)), gWks.module, nullptr);
  // CreateWindow has run the window's WM_CREATE by now, so the record is tested again before it is
  // written.
  if (grid == nullptr || !IsLiveWnd(wnd)) return 0;
  wnd->grid = grid;
  // The profile's "WksSize" (rows, then columns) gives the first ranges; the
  // forced setting below takes them from the document's extents at once.
  char size[64] = "";
  LONG rows, columns;
  const char *profile = wnd->doc && wnd->doc->instance ? wnd->doc->instance->profilePath : "";
  GetPrivateProfileString("Worksheet", "WksSize", "", size, sizeof size, profile);
  if (ParseWksSize(size, &rows, &columns)) {
    // A range is the highest position, counted from 0: 100 rows give 99.
    wnd->verticalRange = rows - 1;
    wnd->horizontalRange = columns - 1;
  }
  SetScrollBars(docWindow, wnd, true);
  return 1;
}

// Without a grid window the client size counts as 0 by 0. Only a change in header digits
// invalidates the window here; for any other change the caller has to invalidate what moved.
void Relayout(WksWnd *wnd) {
  if (wnd == nullptr || wnd->doc == nullptr) return;
  RECT client = {0, 0, 0, 0};
  if (wnd->grid) GetClientRect(wnd->grid, &client);
  wnd->clientWidth = client.right;
  wnd->clientHeight = client.bottom;
  if (LayoutGrid(*wnd, wnd->doc->columns, GridCharWidth()) && wnd->grid) InvalidateRect(wnd->grid, nullptr, TRUE);
}

void SetScrollBars(HWND docWindow, WksWnd *wnd, bool force) {
  if (docWindow == nullptr && wnd) docWindow = wnd->window;
  if (docWindow == nullptr || wnd == nullptr || wnd->doc == nullptr) {
    WKS_INTERNAL(kModule);
    return;
  }
  ScrollBarValues v = ComputeScrollBars(*wnd, *wnd->doc);
  // The full extent is compared and stored, not the range shown: at 5000 the bar is set to 1000,
  // but the record keeps 5000.
  if (force || v.verticalMax != wnd->verticalRange) {
    wnd->verticalRange = v.verticalMax;
    // Not redrawn here, as the SetScrollPos that follows redraws the bar with range and position
    // together.
    SetScrollRange(docWindow, SB_VERT, 0, v.verticalShown, FALSE);
  }
  SetScrollPos(docWindow, SB_VERT, v.verticalPos, TRUE);
  if (force || v.horizontalMax != wnd->horizontalRange) {
    wnd->horizontalRange = v.horizontalMax;
    SetScrollRange(docWindow, SB_HORZ, 0, v.horizontalMax, FALSE);
  }
  SetScrollPos(docWindow, SB_HORZ, v.horizontalPos, TRUE);
}

LONG Scroll(HWND docWindow, int bar, int code, LONG value, bool fitCursor) {
  (void)docWindow;
  // The scroll acts on the current window, whichever window was passed in.
  WksWnd *wnd = gWks.currentWnd;
  if (wnd == nullptr || wnd->doc == nullptr) return 0;
  WksWnd *layout = static_cast<WksWnd *>(LocalAlloc(LMEM_FIXED, sizeof(WksWnd)));
  if (layout == nullptr) {
    WKS_NO_MEMORY(kModule, "Scroll");
    return 0;
  }
  ScrollPlan plan =
      PlanScroll(*wnd, wnd->doc->columns, wnd->doc->lastRow, bar, code, value, fitCursor, GridCharWidth(), layout);
  // The planned layout is not used: once the target is stored, Relayout computes the record's own.
  LocalFree(layout);
  if (!plan.handled) return 0;
  if (bar == kBarVertical)
    wnd->firstRow = plan.target;
  else
    wnd->firstColumn = plan.target;
  // Must come before UpdateWindow, whose paint places the uncovered cells by the new edges.
  Relayout(wnd);
  if (plan.shift == 0) {
    // Nothing moved, but the thumb may have been dropped between positions and is set back to the
    // one that holds.
    if (code == kScrollThumbPosition) SetThumb(wnd, bar);
    return plan.target;
  }
  if (plan.repaint) {
    InvalidateRect(wnd->grid, &plan.area, TRUE);
  } else {
    int dx = bar == kBarVertical ? 0 : static_cast<int>(plan.shift);
    int dy = bar == kBarVertical ? static_cast<int>(plan.shift) : 0;
    // The area is given as both scroll and clip rectangle, so pixels outside it stay put.
    // ScrollWindow invalidates the strip it uncovers, and UpdateWindow paints that strip at once.
    ScrollWindow(wnd->grid, dx, dy, &plan.area, &plan.area);
  }
  UpdateWindow(wnd->grid);
  if (!IsLiveWnd(wnd)) return plan.target;  // the paint reached the host, which closed the window
  // `drawn` holds pixels, which the scroll made stale, so it is worked out again from the cells of
  // the mark in progress.
  if (wnd->doc->flags & kGridMarking) wnd->drawn = MarkToPixels(*wnd, wnd->currentMark);
  // While the user drags the thumb its position is left alone, so that it does not jump under the
  // pointer.
  if (code != kScrollThumbTrack) SetThumb(wnd, bar);
  return plan.target;
}

void SetGridView(const GridView &view) { gView = view; }

void EditStarting(LONG column, LONG row) {
  if (gView.editStarting) gView.editStarting(column, row);
}

// `reset` also brings layout, scroll bars and title up to date, and does so first because the
// rectangle below is taken from the new edges. Null `cells` stands for the whole window.
void InvalidateCells(WksWnd *wnd, const CellRect *cells, bool reset) {
  if (wnd == nullptr || wnd->doc == nullptr) return;
  if (reset) {
    Relayout(wnd);
    SetScrollBars(nullptr, wnd, false);
    if (gView.showTitle) gView.showTitle(wnd);
  }
  if (wnd->grid == nullptr) return;
  if (cells == nullptr) {
    InvalidateRect(wnd->grid, nullptr, TRUE);
    UpdateEditLine(wnd);
    return;
  }
  if (wnd->activeColumn >= cells->firstColumn && wnd->activeColumn <= cells->lastColumn &&
      wnd->activeRow >= cells->firstRow && wnd->activeRow <= cells->lastRow)
    UpdateEditLine(wnd);
  LONG c1 = cells->firstColumn, c2 = cells->lastColumn, r1 = cells->firstRow, r2 = cells->lastRow;
  if (c1 > wnd->lastColumn || c2 < wnd->firstColumn || r1 > wnd->lastRow || r2 < wnd->firstRow) return;
  if (c1 < wnd->firstColumn) c1 = wnd->firstColumn;
  if (c2 > wnd->lastColumn) c2 = wnd->lastColumn;
  const int64_t h = wnd->rowHeight;
  // A block that starts above the first visible row begins at the header row, so row -1 repaints
  // the headers too. The sums are in 64 bits, and the bottom is cut to the client height.
  int64_t top = r1 < wnd->firstRow ? wnd->headerTop : wnd->headerTop + (int64_t{r1} - wnd->firstRow + 1) * h;
  if (r2 > wnd->lastRow) r2 = wnd->lastRow;
  // The bottom is the top of the row after r2: with headerTop 16, height 16 and first row 10, row
  // 12 ends at 16 + 4 * 16 = 80.
  int64_t bottom = wnd->headerTop + (int64_t{r2} - wnd->firstRow + 2) * h;
  RECT r = {wnd->edges[c1 - wnd->firstColumn] + 1, static_cast<LONG>(top),
            c2 == kLastColumn ? wnd->clientWidth : wnd->edges[c2 - wnd->firstColumn + 1],
            static_cast<LONG>(bottom < wnd->clientHeight ? bottom : wnd->clientHeight)};
  InvalidateRect(wnd->grid, &r, TRUE);
}

LRESULT CALLBACK WksGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WksWnd *wnd = GridRecord(window);
  // When PushWksWnd fails nothing was pushed, so this path returns without a pop. Past this point
  // each case has to leave by break and reach PopWksWnd.
  if (wnd == nullptr || !PushWksWnd(wnd)) return DefWindowProc(window, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      result = OnCreate(window, wnd);
      break;
    case WM_SIZE:
      // A minimized window is skipped, as its size would squeeze the band.
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) PlaceBand(wnd, LOWORD(lParam));
      break;
    case WM_PAINT:
      OnPaint(window, wnd);
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      break;
    case WM_SETCURSOR:
      // DefWindowProc offers the message to the parent first; the grid sets its cursor only when
      // the parent did not.
      result = DefWindowProc(window, message, wParam, lParam);
      if (!result) result = GridSetCursor(wnd);
      break;
    case WM_LBUTTONDOWN:
    // In a double click this message takes the place of the second press, so it is handled as one.
    case WM_LBUTTONDBLCLK:
      // The coordinates are signed: with the mouse captured they can lie left of or above the
      // client area, and -5 without the cast would read as 65531.
      GridButtonDown(wnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                     static_cast<UINT>(wParam));
      break;
    case WM_MOUSEMOVE:
      GridMouseMove(wnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      break;
    case WM_LBUTTONUP:
      GridButtonUp(wnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      break;
    case WM_TIMER:
      GridTimer(wnd);
      break;
    case WM_KEYDOWN:
      GridKeyDown(wnd, static_cast<UINT>(wParam), lParam);
      break;
    case WM_KEYUP:
      GridKeyUp(wnd, static_cast<UINT>(wParam));
      break;
    case WM_CHAR:
      GridChar(wnd, static_cast<UINT>(wParam));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditLineId && IsLiveWnd(wnd)) EditLineNotice(wnd, HIWORD(wParam));
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off. Menu keys go to
      // the main window instead of this child.
      if ((wParam & 0xFFF0) == SC_KEYMENU && wnd->doc && wnd->doc->instance) {
        SendMessage(wnd->doc->instance->mainWindow, message, wParam, lParam);
        break;
      }
      result = DefWindowProc(window, message, wParam, lParam);
      break;
    default:
      result = DefWindowProc(window, message, wParam, lParam);
      break;
  }
  PopWksWnd();
  return result;
}
