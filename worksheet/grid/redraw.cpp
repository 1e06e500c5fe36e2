// Redrawing a document's windows.

#include "grid/redraw.h"

#include "context.h"
#include "grid/gridwnd.h"
#include "hostmsg.h"
#include "report.h"
#include "tables.h"

namespace {
// Invalidates a rectangle of cells in the windows that show a document, then passes the same
// rectangle to the host's frame; RedrawActiveCell does this for one cell, leaving out the current
// window.
const char kModule[] = "wksinter";
}

void RedrawDocument(WksDoc *doc, const CellRect *cells, bool skipCurrent, bool reset) {
  if (doc == nullptr) {
    WKS_INTERNAL_TEXT(kModule, "Null handle");
    return;
  }
  ForEachRecord<WksWnd>(gWks.windows, [&](WksWnd *wnd) {
    if (wnd->doc != doc || (skipCurrent && wnd == gWks.currentWnd)) return;
    // A window whose push fails is skipped before the pop, so pushes and pops stay paired.
    if (!PushWksWnd(wnd)) return;
    InvalidateCells(wnd, cells, reset);
    PopWksWnd();
  });
  if (doc->instance)
    SendHostMessage(doc->instance->frame, WKSM_CELLSCHANGED, reinterpret_cast<WPARAM>(doc->handle),
                    reinterpret_cast<LPARAM>(cells));
}

void RedrawActiveCell() {
  WksWnd *wnd = gWks.currentWnd;
  if (wnd == nullptr || wnd->doc == nullptr) return;
  CellRect cell = {wnd->activeColumn, wnd->activeRow, wnd->activeColumn, wnd->activeRow};
  RedrawDocument(wnd->doc, &cell, true, false);
}
