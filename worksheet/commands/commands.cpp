// The worksheet window's Undo, Sort, Statistics and Transform commands.

#include "commands.h"

#include "gridlayout.h"
#include "redraw.h"
#include "sort.h"
#include "stats.h"
#include "tables.h"
#include "transform.h"
#include "undo.h"

void UndoCommand(WksWnd *wnd) {
  WksDoc *doc = wnd ? wnd->doc : nullptr;
  if (doc == nullptr) return;
  HWKS handle = doc->handle;
  HWND window = wnd->window;
  Undo();
  // The replay tells the host's frame of the cells it changed, and the host
  // may close the window or its document there.
  if (DocFromHandle(handle) != doc || WndFromWindow(window) != wnd) return;
  wnd->activeColumn = NextVisibleColumn(doc->columns, wnd->activeColumn, 0, wnd->activeColumn);
  RedrawDocument(doc, UndoRect(), false, true);
}

bool RunWorksheetCommand(HWND window, WksWnd *wnd, UINT id) {
  switch (id) {
    case kCommandUndo:
      UndoCommand(wnd);
      return true;
    case kCommandSort:
      SortCommand(window);
      return true;
    case kCommandStatistics:
      StatisticsCommand(window);
      return true;
    case kCommandTransform:
      TransformCommand(window);
      return true;
  }
  return false;
}
