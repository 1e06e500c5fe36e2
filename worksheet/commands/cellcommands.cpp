// Delete and Insert of cells.

#include "commands/cellcommands.h"

#include <algorithm>
#include <vector>

#include "cells/cells.h"
#include "cells/shifters.h"
#include "commands/dialogs.h"
#include "commands/undo.h"
#include "context.h"
#include "format/utils.h"
#include "grid/redraw.h"
#include "msgids.h"
#include "report.h"
#include "tables.h"

namespace {

const char kModule[] = "wksedit";
const char kClipModule[] = "wksclip";  // the source named by the reports of a clear
constexpr int kDeleteDialog = 10172, kInsertDialog = 10173;
constexpr LONG kLastColumn = WKS_COLUMNS - 1;

enum class Way { kNone, kRows, kColumns };

bool WholeRows(const CellRect &m) { return m.firstColumn <= 0 && m.lastColumn >= kLastColumn; }
bool WholeColumns(const CellRect &m) { return m.firstRow <= 0 && m.lastRow >= WKS_LASTROW; }

// The way the cells move: fixed by whole rows or columns, else asked.
Way AskWay(WksWnd *wnd, const CellRect &mark, int dialog) {
  if (WholeRows(mark)) return Way::kRows;
  if (WholeColumns(mark)) return Way::kColumns;
  WksWnd *savedWnd = gWks.currentWnd;
  WksDoc *savedDoc = gWks.currentDoc;
  SetWksContext(wnd, wnd->doc);
  INT_PTR answer = RunDialog(gWks.module, wnd->window, dialog, ShiftDlgProc);
  RestoreContext(savedWnd, savedDoc);
  if (!IsLiveWnd(wnd) || !IsLiveDoc(wnd->doc)) return Way::kNone;
  return answer == 1 ? Way::kRows : answer == 2 ? Way::kColumns : Way::kNone;
}

// The log of a shift: the cells of `block` (what the change overwrites or
// removes), the shift over `shifted`, the column attributes from c1 on
// for whole columns, and the host's notice of `notice`. False when the
// user would rather not go on without undo.
bool LogShift(WORD command, const CellRect &block, WORD flags, const CellRect &shifted, bool attributes,
              const CellRect &notice) {
  const bool begun = BeginUndo(command, 1) != 0;
  bool logged = begun && LogBlock(&block, flags, &shifted) != 0;
  for (LONG c = shifted.firstColumn; attributes && logged && c < WKS_COLUMNS; ++c)
    logged = LogMemory(c, UndoAttribute::kWidth) && LogMemory(c, UndoAttribute::kFormat);
  if (logged) logged = LogHostMessage(WKSM_CELLSCHANGED, &notice, sizeof notice) != 0;
  // A begun log is closed whatever happened to it, or no later command could log.
  if (begun) logged = EndUndo() != 0 && logged;
  if (logged) return true;
  DropUndo();
  WksSetReportSource(kModule, __LINE__);
  return wksReportMessage(ZRMSG_QUESTION, kIdUndoDisabled) != 0;
}

bool ProceedLosing(HWND window, const char *text) {
  return MessageBox(window, text, "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

int NothingToDo() {
  WKS_REPORT(kModule, ZRMSG_FAILURE, kIdNothingToDo);
  return 1;
}

// A cell rectangle of the receiving stretch that holds every cell the
// change loses: the stretch within the used cells, or one empty cell of it.
// Insert logs this part, not the whole stretch: its cells past the used
// ones are empty before and after, so the shorter log undoes the same
// change. This is the chosen behaviour.
CellRect LostPart(const WksDoc *doc, CellRect stretch) {
  CellRect part = stretch;
  part.lastColumn = std::min(part.lastColumn, doc->lastColumn);
  part.lastRow = std::min(part.lastRow, doc->lastRow);
  if (part.firstColumn > part.lastColumn || part.firstRow > part.lastRow)
    part = {stretch.firstColumn, stretch.firstRow, stretch.firstColumn, stretch.firstRow};
  return part;
}

int DeleteLeft(WksWnd *wnd, const CellRect &mark, bool whole) {
  WksDoc *doc = wnd->doc;
  LONG c1 = mark.firstColumn, c2 = mark.lastColumn, r1 = std::max<LONG>(mark.firstRow, 0);
  LONG r = std::min(mark.lastRow, doc->lastRow), n = c2 - c1 + 1;
  if (doc->lastColumn < c1 || r < r1) return NothingToDo();
  CellRect block = {c1, r1, c2, r};
  ShowWaitCursor(wnd->window, TRUE);
  if (!LogShift(kUndoDelete, block, kShiftDeleteColumns, block, whole, block)) {
    ShowWaitCursor(wnd->window, FALSE);
    return 0;
  }
  if (whole)
    for (LONG c = c1; c + n <= kLastColumn; ++c) {
      doc->columns[c].format = doc->columns[c + n].format;
      doc->columns[c].width = doc->columns[c + n].width;
    }
  ShiftColumnsLeft(c1, c2, r1, r);
  ShowWaitCursor(wnd->window, FALSE);
  CellRect redraw = whole ? CellRect{c1, -1, kLastColumn, WKS_LASTROW} : CellRect{c1, r1, kLastColumn, r};
  RedrawDocument(doc, &redraw, false, whole);
  return 1;
}

int DeleteUp(WksWnd *wnd, const CellRect &mark) {
  WksDoc *doc = wnd->doc;
  LONG r1 = mark.firstRow, r2 = mark.lastRow, c1 = std::max<LONG>(mark.firstColumn, 0);
  LONG c = std::min(mark.lastColumn, doc->lastColumn), last = doc->lastRow;
  if (last < r1 || c < c1) return NothingToDo();
  // Rows past the used ones are empty: only the used part is kept.
  CellRect shifted = {c1, r1, c, r2}, block = {c1, r1, c, std::min(r2, last)};
  ShowWaitCursor(wnd->window, TRUE);
  if (!LogShift(kUndoDelete, block, kShiftDeleteRows, shifted, false, shifted)) {
    ShowWaitCursor(wnd->window, FALSE);
    return 0;
  }
  for (LONG col = c1; col <= c; ++col) ShiftColumnUp(r1, r2, col);
  ShowWaitCursor(wnd->window, FALSE);
  CellRect redraw = {c1, r1, c, last};
  RedrawDocument(doc, &redraw, false, false);
  return 1;
}

int InsertRight(WksWnd *wnd, const CellRect &mark, bool whole) {
  WksDoc *doc = wnd->doc;
  LONG c1 = mark.firstColumn, c2 = mark.lastColumn, r1 = std::max<LONG>(mark.firstRow, 0);
  LONG r = std::min(mark.lastRow, doc->lastRow), n = c2 - c1 + 1, used = doc->lastColumn;
  if (used < c1 || r < r1) return NothingToDo();
  CellRect stretch = {used + 1, r1, used + n, r};
  if (used + n > kLastColumn) {
    if (!ProceedLosing(wnd->window, "Columns will be lost.  Proceed anyway?")) return 1;
    stretch.firstColumn = WKS_COLUMNS - n;
    stretch.lastColumn = kLastColumn;
  }
  if (!IsLiveWnd(wnd) || !IsLiveDoc(doc)) return 0;
  CellRect shifted = {c1, r1, c2, r};
  ShowWaitCursor(wnd->window, TRUE);
  if (!LogShift(kUndoInsert, LostPart(doc, stretch), kShiftInsertColumns, shifted, whole, stretch)) {
    ShowWaitCursor(wnd->window, FALSE);
    return 0;
  }
  if (whole)
    for (LONG c = kLastColumn - n; c >= c1; --c) {
      doc->columns[c + n].format = doc->columns[c].format;
      doc->columns[c + n].width = doc->columns[c].width;
    }
  ShiftColumnsRight(c1, c2, r1, r);
  ShowWaitCursor(wnd->window, FALSE);
  CellRect redraw = whole ? CellRect{c1, -1, kLastColumn, WKS_LASTROW} : CellRect{c1, r1, kLastColumn, r};
  RedrawDocument(doc, &redraw, false, whole);
  return 1;
}

int InsertDown(WksWnd *wnd, const CellRect &mark) {
  WksDoc *doc = wnd->doc;
  LONG r1 = mark.firstRow, r2 = mark.lastRow, c1 = std::max<LONG>(mark.firstColumn, 0);
  LONG c = std::min(mark.lastColumn, doc->lastColumn), used = doc->lastRow, n = r2 - r1 + 1;
  if (used < r1 || c < c1) return NothingToDo();
  CellRect stretch = {c1, used + 1, c, used + n};
  if (used + n > WKS_LASTROW) {
    if (!ProceedLosing(wnd->window, "Rows will be lost.  Proceed anyway?")) return 1;
    stretch.firstRow = WKS_LASTROW - n + 1;
    stretch.lastRow = WKS_LASTROW;
  }
  if (!IsLiveWnd(wnd) || !IsLiveDoc(doc)) return 0;
  CellRect shifted = {c1, r1, c, r2};
  ShowWaitCursor(wnd->window, TRUE);
  if (!LogShift(kUndoInsert, LostPart(doc, stretch), kShiftInsertRows, shifted, false, stretch)) {
    ShowWaitCursor(wnd->window, FALSE);
    return 0;
  }
  for (LONG col = c1; col <= c; ++col) ShiftColumnDown(r1, r2, col);
  ShowWaitCursor(wnd->window, FALSE);
  CellRect redraw = {c1, r1, c, std::max(doc->lastRow, r1)};
  RedrawDocument(doc, &redraw, false, false);
  return 1;
}

// The window's document current for the command, or false.
bool Usable(WksWnd *wnd) { return IsLiveWnd(wnd) && IsLiveDoc(wnd->doc) && wnd->doc->columns != nullptr; }

}  // namespace

INT_PTR CALLBACK ShiftDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, 100, 101, 100);
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, IsDlgButtonChecked(dialog, 100) == BST_CHECKED ? 1 : 2);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case 100:
        case 101:
          CheckRadioButton(dialog, 100, 101, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

int DeleteCellsCommand(WksWnd *wnd) {
  if (!Usable(wnd)) return 0;
  WksDoc *doc = wnd->doc;
  DocContext current(doc);
  if (doc->lastColumn < doc->firstColumn) return 1;
  // The menu offers Delete only with a mark; an accelerator does not ask it.
  if (wnd->markCount < 1) return 1;
  if (wnd->markCount > 1) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdDeleteMultiple);
    return 0;
  }
  CellRect mark = wnd->marks[0];
  if (WholeRows(mark) && WholeColumns(mark)) return ClearMarkedBlocks(wnd, true, kUndoDelete) ? 1 : 0;
  bool whole = WholeColumns(mark);
  switch (AskWay(wnd, mark, kDeleteDialog)) {
    case Way::kRows:
      return DeleteUp(wnd, mark);
    case Way::kColumns:
      return DeleteLeft(wnd, mark, whole);
    default:
      return 0;
  }
}

int InsertCellsCommand(WksWnd *wnd) {
  if (!Usable(wnd)) return 0;
  WksDoc *doc = wnd->doc;
  DocContext current(doc);
  if (wnd->markCount < 1) return 1;
  if (wnd->markCount > 1) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdInsertMultiple);
    return 0;
  }
  CellRect mark = wnd->marks[0];
  if (WholeRows(mark) && WholeColumns(mark)) return 1;
  bool whole = WholeColumns(mark);
  switch (AskWay(wnd, mark, kInsertDialog)) {
    case Way::kRows:
      return InsertDown(wnd, mark);
    case Way::kColumns:
      return InsertRight(wnd, mark, whole);
    default:
      return 0;
  }
}

// The undo entry is begun before the marks are looked at: a Clear with
// nothing marked (the Delete key bypasses the menu) is an empty entry of
// its own, which Undo then undoes, and the command before it is no longer
// the one to undo.
int ClearMarkedBlocks(WksWnd *wnd, bool notify, WORD command) {
  WksDoc *doc = wnd->doc;
  if (!IsLiveDoc(doc)) return 0;
  DocContext current(doc);
  ShowWaitCursor(wnd->window, TRUE);
  CellRect all = {WKS_COLUMNS, WKS_LASTROW, -1, -1};
  std::vector<CellRect> blocks;
  const bool begun = BeginUndo(command, 1) != 0;
  bool logged = begun;
  for (LONG i = 0; i < wnd->markCount && i < kMaxMarks; ++i) {
    CellRect b;
    if (!Clamped(doc, wnd->marks[i], &b)) continue;
    blocks.push_back(b);
    all.firstColumn = std::min(all.firstColumn, b.firstColumn);
    all.firstRow = std::min(all.firstRow, b.firstRow);
    all.lastColumn = std::max(all.lastColumn, b.lastColumn);
    all.lastRow = std::max(all.lastRow, b.lastRow);
    if (logged && !LogBlock(&b, 0, nullptr)) logged = false;
  }
  // A begun log is closed whatever happened to it, or no later command could log.
  if (begun) logged = EndUndo() != 0 && logged;
  if (!logged) {
    DropUndo();
    WksSetReportSource(kClipModule, __LINE__);
    if (!wksReportMessage(ZRMSG_QUESTION, kIdUndoDisabled)) {
      ShowWaitCursor(wnd->window, FALSE);
      return 0;
    }
  }
  for (const CellRect &b : blocks) ClearBlock(b.firstRow, b.firstColumn, b.lastRow, b.lastColumn);
  ShowWaitCursor(wnd->window, FALSE);
  if (notify && !blocks.empty()) RedrawDocument(doc, &all, false, false);
  return 1;
}
