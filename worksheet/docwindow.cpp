// The document window and the grid, as the library's entries reach them.
//
// The document window (its window procedure, MDI creation, menu and
// commands) and the grid (layout, painting, editing) come later: until
// then no worksheet window is made, and the rest has no window to act on.

#include "report.h"
#include "seams.h"

int CreateDocWindow(HINSTANCE module, WksWnd *wnd, UINT flags, const RECT *rect) {
  (void)module;
  (void)wnd;
  (void)flags;
  (void)rect;
  WKS_DIAG("wkswnd", "CreateDocWindow - worksheet windows are not available\r\n");
  return 0;
}

void CommitEdit() {}

void ShowDocInWindow(WksWnd *wnd) { (void)wnd; }

void InvalidateCells(WksWnd *wnd, const CellRect *cells, bool reset) {
  (void)wnd;
  (void)cells;
  (void)reset;
}
