// The document window and the grid, as the library's entries reach them.
//
// Worksheet windows need the window manager of the platform (MDI children,
// window properties and text, painting), which is not there yet: until it
// is, no worksheet window can be made and the rest has no window to act on.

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
