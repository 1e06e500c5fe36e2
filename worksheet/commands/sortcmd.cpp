// The Sort command: dialog 10177 with its proposals and checks, the undo
// record of the rows, and the sort under progress with Cancel.

#include <string.h>

#include "cells/cells.h"
#include "commands/dialogs.h"
#include "commands/progress.h"
#include "commands/sort.h"
#include "commands/undo.h"
#include "format/utils.h"
#include "grid/redraw.h"
#include "report.h"
#include "tables.h"

namespace {

// Runs the Sort command from the check that there are rows to sort through to the final redraw.
// SortCommand opens the dialog, and SortDlgProc works directly on the SortSettings block of the
// current document's instance, so the choices pass back through that block and the dialog result
// says only whether to go on. InitSortDialog fills in proposals, and AcceptSortDialog reads the
// fields back through ReadColumn and ReadRow. The undo record is completed before SortRows moves
// the first row. Messages can be pumped during the sort, so the document is looked up again by its
// handle before it is redrawn.
const char kModule[] = "wkssort";
constexpr UINT kIdAborting = 10057;     // "Aborting Sort!\r\nWorksheet is partially sorted"
constexpr UINT kIdBadColumn = 10058;    // "Bad or missing sort column!\r\nShould be between %s and %s"
constexpr UINT kIdBadRow = 10059;       // "Bad or missing sort row!\r\nShould be between %d and %d"
constexpr UINT kIdNothing = 10060;      // "Nothing to Sort!"
constexpr UINT kIdEmptyColumn = 10061;  // "Sort column is empty!"
constexpr int kPrimaryField = 101, kPrimarySpin = 102, kPrimaryUp = 103, kPrimaryDown = 104;
constexpr int kSecondaryBox = 105, kSecondaryField = 106, kSecondarySpin = 107, kSecondaryUp = 108,
              kSecondaryDown = 109;
constexpr int kFirstField = 110, kFirstSpin = 111, kLastField = 112, kLastSpin = 113;
constexpr LONG kStep = 100;

SortSettings *Settings() {
  const WksDoc *doc = gWks.currentDoc;
  return doc && doc->instance ? static_cast<SortSettings *>(doc->instance->sort) : nullptr;
}

void SetColumnField(HWND dialog, int id, LONG column) {
  char letters[4];
  ColumnToLetters(letters, column);
  SetDlgItemText(dialog, id, letters);
}

// Relies on the ids from kSecondaryField to kSecondaryDown (106 to 109) being consecutive, so a
// new control numbered in between is switched as well.
void EnableSecondary(HWND dialog) {
  BOOL on = IsDlgButtonChecked(dialog, kSecondaryBox) == BST_CHECKED;
  for (int id = kSecondaryField; id <= kSecondaryDown; ++id) EnableWindow(GetDlgItem(dialog, id), on);
}

void InitSortDialog(HWND dialog, SortSettings *s, const WksWnd *wnd, const WksDoc *doc) {
  LONG active = wnd ? wnd->activeColumn : -1;
  // An active column outside the used ones, or no window (-1), falls back to the first used
  // column. With used columns 0 to 4, active column 2 proposes keys 2 and 3, while active column 4
  // proposes 4 for both, as there is no next column.
  s->primaryColumn = active >= doc->firstColumn && active <= doc->lastColumn ? active : doc->firstColumn;
  s->secondaryColumn = s->primaryColumn + 1 <= doc->lastColumn ? s->primaryColumn + 1 : doc->lastColumn;
  SetColumnField(dialog, kPrimaryField, s->primaryColumn);
  SetColumnField(dialog, kSecondaryField, s->secondaryColumn);
  CheckRadioButton(dialog, kPrimaryUp, kPrimaryDown, s->primaryAscending ? kPrimaryUp : kPrimaryDown);
  CheckRadioButton(dialog, kSecondaryUp, kSecondaryDown, s->secondaryAscending ? kSecondaryUp : kSecondaryDown);
  CheckDlgButton(dialog, kSecondaryBox, s->secondaryEnabled ? BST_CHECKED : BST_UNCHECKED);
  // With several marks neither branch runs and the rows stored earlier stay. If none were ever
  // chosen, the stored -1 appears as 0 in the fields, which CheckRowField replaces when the focus
  // leaves them.
  LONG marks = wnd ? wnd->markCount : 0;
  if (marks == 1) {
    s->firstRow = wnd->marks[0].firstRow;
    s->lastRow = wnd->marks[0].lastRow;
  } else if (marks == 0) {
    s->firstRow = doc->firstRow;
    s->lastRow = doc->lastRow;
    // A text in B1 heads the columns: its row stays where it is.
    if (s->firstRow == 0 && s->lastRow >= 1 && GetCellType(0, 1) == WKS_TEXT) s->firstRow = 1;
    if (s->firstRow > s->lastRow) s->firstRow = s->lastRow = 0;
  }
  SetDlgItemLong(dialog, kFirstField, s->firstRow + 1);
  SetDlgItemLong(dialog, kLastField, s->lastRow + 1);
  EnableSecondary(dialog);
}

// A column field within the used columns: true and the column; else the
// report, and the stored column back in the field.
bool ReadColumn(HWND dialog, int id, const WksDoc *doc, LONG stored, LONG *column) {
  // Room for three letters and the terminator; GetDlgItemText cuts off longer input.
  char text[4] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  if (LettersToColumn(text, column) && *column >= doc->firstColumn && *column <= doc->lastColumn) return true;
  char first[4], last[4];
  ColumnToLetters(first, doc->firstColumn);
  ColumnToLetters(last, doc->lastColumn);
  WksSetReportSource(kModule, __LINE__);
  wksReportDialogError(dialog, id, kIdBadColumn, first, last);
  SetColumnField(dialog, id, stored);
  return false;
}

// A row field (counted from 1) within the used rows: true and the row from 0.
bool ReadRow(HWND dialog, int id, const WksDoc *doc, LONG stored, LONG *row) {
  BOOL number = FALSE;
  // The field counts from 1, the document from 0. With used rows 0 to 9, an entry of 10 gives row
  // 9 and passes, while 11 gives row 10 and is refused.
  LONG value = GetDlgItemLong(dialog, id, &number);
  *row = value - 1;
  if (number && *row >= doc->firstRow && *row <= doc->lastRow) return true;
  WksSetReportSource(kModule, __LINE__);
  wksReportDialogError(dialog, id, kIdBadRow, static_cast<int>(doc->firstRow + 1), static_cast<int>(doc->lastRow + 1));
  SetDlgItemLong(dialog, id, stored + 1);
  return false;
}

// Reads keys and rows into locals first and stores them only once all have passed, so a bad field
// leaves the stored ones as they were, ready to be put back in that field. The state of the
// secondary box is the exception: it is stored before the checks.
bool AcceptSortDialog(HWND dialog, SortSettings *s, const WksDoc *doc) {
  s->secondaryEnabled = IsDlgButtonChecked(dialog, kSecondaryBox) == BST_CHECKED;
  LONG primary, secondary = s->secondaryColumn, first, last;
  if (!ReadColumn(dialog, kPrimaryField, doc, s->primaryColumn, &primary)) return false;
  // With the box off the secondary field is not checked, and its stored column is kept for the
  // next time.
  if (s->secondaryEnabled && !ReadColumn(dialog, kSecondaryField, doc, s->secondaryColumn, &secondary)) return false;
  if (!ReadRow(dialog, kFirstField, doc, s->firstRow, &first)) return false;
  if (!ReadRow(dialog, kLastField, doc, s->lastRow, &last)) return false;
  // Rows entered in reverse are accepted: 9 and 3 become 3 to 9.
  if (last < first) {
    LONG t = first;
    first = last;
    last = t;
  }
  s->primaryColumn = primary;
  s->secondaryColumn = secondary;
  s->firstRow = first;
  s->lastRow = last;
  s->primaryAscending = IsDlgButtonChecked(dialog, kPrimaryUp) == BST_CHECKED;
  s->secondaryAscending = IsDlgButtonChecked(dialog, kSecondaryUp) == BST_CHECKED;
  return true;
}

// A row field left with 0 or no number takes the first or last used row.
void CheckRowField(HWND dialog, int id, SortSettings *s, const WksDoc *doc) {
  // Only 0 or a non-number is replaced here. Another number outside the used rows stays in the
  // field until ReadRow refuses it on OK.
  BOOL number = FALSE;
  LONG value = GetDlgItemLong(dialog, id, &number);
  if (number && value != 0) return;
  LONG row = id == kFirstField ? doc->firstRow : doc->lastRow;
  (id == kFirstField ? s->firstRow : s->lastRow) = row;
  SetDlgItemLong(dialog, id, row + 1);
}

// Each spin control's id is one above that of its field (102 for 101, 113 for 112), hence spin -
// 1. Row limits are raised by 1 because the fields show rows counted from 1.
void Spin(HWND dialog, int spin, int direction, const WksDoc *doc) {
  switch (spin) {
    case kPrimarySpin:
    case kSecondarySpin:
      SpinColumnField(dialog, spin - 1, direction, doc->firstColumn, doc->lastColumn, 1);
      break;
    case kFirstSpin:
    case kLastSpin:
      SpinLongField(dialog, spin - 1, direction, doc->firstRow + 1, doc->lastRow + 1, 1);
      break;
  }
}

// Every way out of the dialog passes through here, so the context kept at WM_INITDIALOG is dropped
// before the dialog ends.
void EndSortDialog(HWND dialog, INT_PTR result) {
  ForgetDialogContext(dialog);
  EndDialog(dialog, result);
}

int SortStepProgress(LONG done, LONG remaining) { return StepProgress(done, remaining); }

}  // namespace

// The dialog context is kept or taken up before the current document and its settings are read,
// and both are read afresh for each message.
INT_PTR CALLBACK SortDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    KeepDialogContext(dialog);
  else
    UseDialogContext(dialog);
  SortSettings *s = Settings();
  const WksDoc *doc = gWks.currentDoc;
  if (s == nullptr || doc == nullptr) {
    // Only the opening and commands report the missing settings and close the dialog; other
    // messages take the default handling, so they raise no report of their own.
    if (message == WM_INITDIALOG || message == WM_COMMAND) {
      WKS_INTERNAL(kModule);
      EndSortDialog(dialog, 0);
      return TRUE;
    }
    return DefaultDialogProc(dialog, message, wParam, lParam);
  }
  switch (message) {
    case WM_INITDIALOG:
      InitSortDialog(dialog, s, gWks.currentWnd, doc);
      break;
    case WM_VSCROLL:
      // For a spin control lParam holds its window handle, from which the id is found.
      Spin(dialog, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam), doc);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      switch (id) {
        case kFirstField:
        case kLastField:
          if (HIWORD(wParam) == EN_KILLFOCUS) CheckRowField(dialog, id, s, doc);
          break;
        case kPrimaryUp:
        case kPrimaryDown:
          CheckRadioButton(dialog, kPrimaryUp, kPrimaryDown, id);
          break;
        case kSecondaryUp:
        case kSecondaryDown:
          CheckRadioButton(dialog, kSecondaryUp, kSecondaryDown, id);
          break;
        case kSecondaryBox:
          EnableSecondary(dialog);
          break;
        case IDOK:
          // A refused entry leaves the dialog open for correction.
          if (AcceptSortDialog(dialog, s, doc)) EndSortDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndSortDialog(dialog, 0);
          return TRUE;
      }
      break;
    }
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

void SortCommand(HWND window) {
  WksDoc *doc = gWks.currentDoc;
  SortSettings *s = Settings();
  if (doc == nullptr || s == nullptr || ProgressBusy()) return;
  // Sorting needs at least two used rows: with first and last both 4 the difference is 0 and the
  // command stops.
  if (doc->firstColumn > doc->lastColumn || doc->lastRow - doc->firstRow < 1) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdNothing);
    return;
  }
  if (RunDialog(gWks.module, window, kSortDialogId, SortDlgProc) != 1) return;
  if (s->firstRow >= s->lastRow) return;
  // Only the primary column must hold a cell within the chosen rows; an empty secondary column is
  // accepted.
  if (FirstCellRow(doc->columns[s->primaryColumn], s->firstRow, s->lastRow) < 0) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdEmptyColumn);
    return;
  }
  // Both ends count, so rows 3 to 9 make 7. These values and the handle are copied before messages
  // can be pumped, so the later steps don't read them from the settings again.
  const LONG first = s->firstRow, count = s->lastRow - s->firstRow + 1;
  const bool twoKeys = s->secondaryEnabled != 0;
  // Spans all used columns, not just the keys, because whole rows are exchanged.
  CellRect block = {doc->firstColumn, first, doc->lastColumn, s->lastRow};
  HWKS handle = doc->handle;
  if (BeginProgress(window, count, kStep, kOpSort, kOpSortStep) == kProgressRefused) return;
  BeginUndo(kUndoSort, 1);
  LogBlock(&block, 0, &block);
  // Without a completed undo record the command stops here with no row moved, but the progress
  // already begun must still be ended.
  if (!EndUndoOrAsk(kModule)) {
    EndProgress(window);
    return;
  }
  // A nonzero answer alone doesn't stop the command; it stops only if the progress targets are no
  // longer live as well.
  if (StepProgress(0, 0) && !ProgressTargetsLive()) {
    EndProgress(window);
    return;
  }
  // Set only for the duration of SortRows and cleared before the progress ends, so a later sort
  // can't report to a finished one.
  SetSortStep(SortStepProgress);
  int sorted = SortRows(first, count, twoKeys ? CompareRowsTwoKeys : CompareRows, SwapRows);
  SetSortStep(nullptr);
  // Comes before the document is looked up, so the progress is ended even when the document is
  // gone.
  EndProgress(window);
  // A pumped message may have destroyed the document.
  if (DocFromHandle(handle) != doc) return;
  // Also done after a cancel, since some rows may already have moved.
  RedrawDocument(doc, &block, false, false);
  if (!sorted) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdAborting);
}
