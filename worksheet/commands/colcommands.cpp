// Column Width, Numeric Format and Text Alignment.

#include "commands/colcommands.h"

#include <algorithm>
#include <bitset>

#include "commands/dialogs.h"
#include "commands/undo.h"
#include "context.h"
#include "grid/gridlayout.h"
#include "grid/redraw.h"
#include "report.h"
#include "tables.h"

namespace {

const char kModule[] = "wkscols";
const char kWndProp[] = "pWksWnd";
const char kDocProp[] = "pWksDoc";
constexpr int kWidthDialog = 10174, kFormatDialog = 10175, kAlignDialog = 10176;
constexpr LONG kMaxWidth = 120;
constexpr WORD kSetWidth = 0x8000, kHide = 0x0080, kUnhide = 0x4000;
constexpr WORD kGridResetFlags = kGridMarking | kGridJustMarked | kGridKeyMark;

// The columns of the window's marks, or the active column without one.
std::bitset<WKS_COLUMNS> TargetColumns(const WksWnd *wnd) {
  std::bitset<WKS_COLUMNS> columns;
  if (wnd->markCount < 1) {
    if (wnd->activeColumn >= 0 && wnd->activeColumn < WKS_COLUMNS) columns.set(static_cast<size_t>(wnd->activeColumn));
    return columns;
  }
  for (LONG i = 0; i < wnd->markCount && i < kMaxMarks; ++i)
    for (LONG c = std::max(0L + 0, static_cast<long>(wnd->marks[i].firstColumn));
         c <= std::min(static_cast<long>(WKS_COLUMNS - 1), static_cast<long>(wnd->marks[i].lastColumn)); ++c)
      columns.set(static_cast<size_t>(c));
  return columns;
}

// The column whose attributes a dialog shows first.
LONG ShownColumn(const WksWnd *wnd) {
  LONG c = wnd->markCount > 0 ? wnd->marks[0].firstColumn : wnd->activeColumn;
  return std::clamp<LONG>(c, 0, WKS_COLUMNS - 1);
}

// Logs the attribute of every column, then asks 10028 when the log could
// not keep it; false when nothing may change. A column that several marks
// share is logged once, so the log is shorter than one entry per column of
// each mark and Undo puts back the same attributes: the chosen behaviour.
bool LogColumns(WORD command, const std::bitset<WKS_COLUMNS> &columns, UndoAttribute attribute,
                const CellRect *notify) {
  const bool begun = BeginUndo(command, 1) != 0;
  bool logged = begun;
  for (LONG c = 0; c < WKS_COLUMNS && logged; ++c)
    if (columns.test(static_cast<size_t>(c)) && !LogMemory(c, attribute)) logged = false;
  if (logged && notify) logged = LogHostMessage(WKSM_CELLSCHANGED, notify, sizeof *notify) != 0;
  // A begun log is closed whatever happened to it, or no later command could log.
  if (begun) logged = EndUndo() != 0 && logged;
  if (logged) return true;
  DropUndo();
  WksSetReportSource(kModule, __LINE__);
  return wksReportMessage(ZRMSG_QUESTION, kIdUndoDisabled) != 0;
}

// Every message of the dialogs runs with the window and document they were opened on.
void EnterDialog(HWND dialog, UINT message) {
  if (message == WM_INITDIALOG) {
    SetProp(dialog, kWndProp, gWks.currentWnd);
    SetProp(dialog, kDocProp, gWks.currentDoc);
  }
  auto *wnd = static_cast<WksWnd *>(GetProp(dialog, kWndProp));
  auto *doc = static_cast<WksDoc *>(GetProp(dialog, kDocProp));
  if (IsLiveWnd(wnd)) SetWksContext(wnd, nullptr);
  if (IsLiveDoc(doc)) SetWksContext(nullptr, doc);
}

void EndColumnDialog(HWND dialog, INT_PTR result) {
  RemoveProp(dialog, kWndProp);
  RemoveProp(dialog, kDocProp);
  EndDialog(dialog, result);
}

int SpinDirection(UINT message, WPARAM wParam) {
  if (message == WM_VSCROLL) return LOWORD(wParam) == SB_LINEUP ? 0 : LOWORD(wParam) == SB_LINEDOWN ? 1 : -1;
  if (message == WM_KEYDOWN) return wParam == VK_UP ? 0 : wParam == VK_DOWN ? 1 : -1;
  return -1;
}

// ---- Column Width -------------------------------------------------------------

void EnableWidthField(HWND dialog, bool on) {
  for (int id : {100, 101, 105})
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on);
}

INT_PTR CALLBACK ColumnWidthDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EnterDialog(dialog, message);
  const WksWnd *wnd = gWks.currentWnd;
  switch (message) {
    case WM_INITDIALOG: {
      if (wnd && wnd->doc) SetDlgItemInt(dialog, 100, wnd->doc->columns[ShownColumn(wnd)].width & 0x7F, FALSE);
      CheckRadioButton(dialog, 102, 104, 102);
      bool spansAll = false;
      for (LONG i = 0; wnd && i < wnd->markCount && i < kMaxMarks; ++i)
        spansAll |= wnd->marks[i].firstColumn <= 0 && wnd->marks[i].lastColumn >= WKS_COLUMNS - 1;
      if (spansAll) EnableWindow(GetDlgItem(dialog, 103), FALSE);
      break;
    }
    case WM_KEYDOWN:
    case WM_VSCROLL: {
      int direction = SpinDirection(message, wParam);
      if (direction >= 0) SpinWordField(dialog, 100, direction, 1, kMaxWidth, 1);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          BOOL ok = FALSE;
          UINT width = GetDlgItemInt(dialog, 100, &ok, FALSE);
          if (!ok || width < 1 || width > static_cast<UINT>(kMaxWidth)) {
            WksSetReportSource(kModule, __LINE__);
            wksReportDialogError(dialog, 100, kIdBadWidth, static_cast<int>(kMaxWidth));
            return TRUE;
          }
          WORD bit = IsDlgButtonChecked(dialog, 103) == BST_CHECKED   ? kHide
                     : IsDlgButtonChecked(dialog, 104) == BST_CHECKED ? kUnhide
                                                                      : kSetWidth;
          EndColumnDialog(dialog, static_cast<INT_PTR>(width | bit));
          return TRUE;
        }
        case IDCANCEL:
          EndColumnDialog(dialog, 0);
          return TRUE;
        case 102:
        case 103:
        case 104:
          CheckRadioButton(dialog, 102, 104, LOWORD(wParam));
          EnableWidthField(dialog, LOWORD(wParam) == 102);
          return TRUE;
      }
      break;
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

// ---- Numeric Format -------------------------------------------------------------

constexpr int kGeneral = 103, kFixed = 101, kExponential = 102, kCurrency = 104;

int CheckedKind(HWND dialog) {
  for (int id : {kFixed, kExponential, kGeneral, kCurrency})
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
  return kGeneral;
}

LONG MinimumDigits(HWND dialog) { return CheckedKind(dialog) == kGeneral ? 1 : 0; }

void ShowDigitLabels(HWND dialog, bool general) {
  SetDlgItemText(dialog, 110, general ? "(Total)" : "(After Decimal");
  SetDlgItemText(dialog, 111, general ? "" : "   Point)");
}

// The word of the dialog's fields; -1 when the digits are wrong (`report`:
// said so, and the field given its old digits again).
LONG DialogWord(HWND dialog, bool report) {
  BOOL ok = FALSE;
  UINT digits = GetDlgItemInt(dialog, 107, &ok, FALSE);
  LONG minimum = MinimumDigits(dialog);
  if (!ok || static_cast<LONG>(digits) < minimum || digits > 9) {
    if (report) {
      WksSetReportSource(kModule, __LINE__);
      wksReportDialogError(dialog, 107, kIdBadDigits, static_cast<int>(minimum));
      const WksWnd *wnd = gWks.currentWnd;
      if (wnd && wnd->doc) SetDlgItemInt(dialog, 107, wnd->doc->columns[ShownColumn(wnd)].format & 0x0F, FALSE);
      SetFocus(GetDlgItem(dialog, 107));
      SendDlgItemMessage(dialog, 107, EM_SETSEL, 0, -1);
    }
    return -1;
  }
  static const WORD kKinds[] = {WKSF_FIXED, WKSF_EXPONENTIAL, WKSF_GENERAL, WKSF_CURRENCY};
  WORD word = static_cast<WORD>(digits | kKinds[CheckedKind(dialog) - kFixed]);
  if (IsDlgButtonChecked(dialog, 106) == BST_CHECKED) word |= WKSF_THOUSANDS;
  return word;
}

// The sample of the fields, or "Invalid Entry!  ".
void UpdateSample(HWND dialog) {
  LONG word = DialogWord(dialog, false);
  SetDlgItemText(dialog, 109, word < 0 ? "Invalid Entry!  " : FormatSample(static_cast<WORD>(word)).c_str());
}

INT_PTR CALLBACK NumericFormatDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EnterDialog(dialog, message);
  const WksWnd *wnd = gWks.currentWnd;
  switch (message) {
    case WM_INITDIALOG: {
      WORD word = wnd && wnd->doc ? wnd->doc->columns[ShownColumn(wnd)].format : WKSF_DEFAULT;
      int kind = (word & WKSF_CURRENCY)      ? kCurrency
                 : (word & WKSF_FIXED)       ? kFixed
                 : (word & WKSF_EXPONENTIAL) ? kExponential
                                             : kGeneral;
      CheckRadioButton(dialog, 101, 104, kind);
      CheckDlgButton(dialog, 106, (word & WKSF_THOUSANDS) ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemText(dialog, 109, FormatSample(word).c_str());
      SetDlgItemInt(dialog, 107, word & 0x7F, FALSE);
      ShowDigitLabels(dialog, (word & WKSF_GENERAL) != 0);
      break;
    }
    case WM_VSCROLL:
    case WM_KEYDOWN: {
      int direction = SpinDirection(message, wParam);
      if (direction >= 0) SpinWordField(dialog, 107, direction, MinimumDigits(dialog), 9, 1);
      UpdateSample(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id >= 101 && id <= 104) {
        CheckRadioButton(dialog, 101, 104, id);
        if (id == kGeneral) {
          BOOL ok = FALSE;
          if (GetDlgItemInt(dialog, 107, &ok, FALSE) == 0 || !ok) SetDlgItemInt(dialog, 107, 1, FALSE);
        }
        ShowDigitLabels(dialog, id == kGeneral);
        UpdateSample(dialog);
        return TRUE;
      }
      if (id == 106 || ((id == 107 || id == 108) && HIWORD(wParam) == EN_CHANGE)) {
        UpdateSample(dialog);
        return TRUE;
      }
      if (id == IDOK) {
        LONG word = DialogWord(dialog, true);
        if (word >= 0) {
          SetDlgItemText(dialog, 109, FormatSample(static_cast<WORD>(word)).c_str());
          EndColumnDialog(dialog, word);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndColumnDialog(dialog, 0);
        return TRUE;
      }
      break;
    }
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

// ---- Text Alignment -------------------------------------------------------------

INT_PTR CALLBACK TextAlignmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EnterDialog(dialog, message);
  const WksWnd *wnd = gWks.currentWnd;
  switch (message) {
    case WM_INITDIALOG: {
      WORD word = wnd && wnd->doc ? wnd->doc->columns[ShownColumn(wnd)].format : 0;
      WORD align = word & (WKSF_CENTER | WKSF_RIGHT);
      CheckRadioButton(dialog, 102, 104, align >= WKSF_RIGHT ? 103 : align == WKSF_CENTER ? 104 : 102);
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          INT_PTR result = IsDlgButtonChecked(dialog, 103) == BST_CHECKED   ? WKSF_RIGHT
                           : IsDlgButtonChecked(dialog, 104) == BST_CHECKED ? WKSF_CENTER
                                                                            : 0;
          EndColumnDialog(dialog, result + 1);
          return TRUE;
        }
        case IDCANCEL:
          EndColumnDialog(dialog, 0);
          return TRUE;
        case 102:
        case 103:
        case 104:
          CheckRadioButton(dialog, 102, 104, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

// The first and last of the columns.
void ColumnSpan(const std::bitset<WKS_COLUMNS> &columns, LONG *first, LONG *last) {
  *first = WKS_COLUMNS;
  *last = -1;
  for (LONG c = 0; c < WKS_COLUMNS; ++c)
    if (columns.test(static_cast<size_t>(c))) {
      *first = std::min(*first, c);
      *last = std::max(*last, c);
    }
}

// Runs a dialog with the window current, and makes it current again after.
INT_PTR RunColumnDialog(WksWnd *wnd, int id, DLGPROC proc) {
  WksWnd *savedWnd = gWks.currentWnd;
  WksDoc *savedDoc = gWks.currentDoc;
  SetWksContext(wnd, wnd->doc);
  INT_PTR result = RunDialog(gWks.module, wnd->window, id, proc);
  RestoreContext(savedWnd, savedDoc);
  return result;
}

// The command's dialog, then the columns its answer applies to; false when
// cancelled or when nothing is left to change.
struct ColumnRun {
  INT_PTR result = 0;
  WksDoc *doc = nullptr;
  std::bitset<WKS_COLUMNS> columns;
};
bool RunForColumns(WksWnd *wnd, int id, DLGPROC proc, ColumnRun *run) {
  if (!IsLiveWnd(wnd) || !IsLiveDoc(wnd->doc)) return false;
  run->result = RunColumnDialog(wnd, id, proc);
  if (run->result == 0 || !IsLiveWnd(wnd) || !IsLiveDoc(wnd->doc)) return false;
  run->doc = wnd->doc;
  run->columns = TargetColumns(wnd);
  return run->columns.any();
}

}  // namespace

std::string FormatSample(WORD format) {
  std::string s;
  if (format & WKSF_CURRENCY) s += '$';
  s += 'd';
  if ((format & WKSF_THOUSANDS) && (format & (WKSF_FIXED | WKSF_PERCENT | WKSF_CURRENCY))) s += ",ddd";
  // The digit count is four bits and at most 9; the other bits of the low
  // byte never make the sample longer.
  int digits = std::min(format & 0x0F, 9);
  int general = (format & WKSF_GENERAL) ? 1 : 0;
  if (digits > general) s += '.' + std::string(static_cast<size_t>(digits - general), 'd');
  if (format & (WKSF_EXPONENTIAL | WKSF_GENERAL)) s += "E+dd";
  if (format & WKSF_PERCENT) s += '%';
  return s + "   ";
}

void ColumnWidthCommand(WksWnd *wnd) {
  ColumnRun run;
  if (!RunForColumns(wnd, kWidthDialog, ColumnWidthDlgProc, &run)) return;
  WksDoc *doc = run.doc;
  DocContext current(doc);
  const auto &columns = run.columns;
  BYTE width = static_cast<BYTE>(run.result & 0x7F);
  bool hide = run.result & kHide, unhide = run.result & kUnhide;
  if (!LogColumns(kUndoColumnWidths, columns, UndoAttribute::kWidth, nullptr)) return;
  LONG first = WKS_COLUMNS;
  for (LONG c = 0; c < WKS_COLUMNS; ++c) {
    if (!columns.test(static_cast<size_t>(c))) continue;
    first = std::min(first, c);
    BYTE &w = doc->columns[c].width;
    if (hide)
      w |= WKS_WIDTH_HIDDEN;
    else if (unhide)
      w &= static_cast<BYTE>(~WKS_WIDTH_HIDDEN);
    else
      w = static_cast<BYTE>((w & WKS_WIDTH_HIDDEN) | width);
  }
  if (hide) {
    wnd->markCount = 0;
    if (first <= wnd->activeColumn) {
      wnd->activeColumn = NextVisibleColumn(doc->columns, wnd->activeColumn, 1, wnd->activeColumn);
      wnd->cursorColumn = wnd->activeColumn;
      wnd->cursorRow = wnd->activeRow;
      doc->flags &= static_cast<WORD>(~kGridResetFlags);
      first = std::min(first, wnd->activeColumn);
    }
  }
  CellRect redraw = {first, -1, WKS_COLUMNS - 1, WKS_LASTROW};
  RedrawDocument(doc, &redraw, false, true);
}

void NumericFormatCommand(WksWnd *wnd) {
  ColumnRun run;
  if (!RunForColumns(wnd, kFormatDialog, NumericFormatDlgProc, &run)) return;
  WksDoc *doc = run.doc;
  DocContext current(doc);
  const auto &columns = run.columns;
  INT_PTR result = run.result;
  LONG c1, c2;
  ColumnSpan(columns, &c1, &c2);
  CellRect redraw = {c1, std::min(doc->firstRow, wnd->firstRow), c2, std::max(wnd->lastRow, doc->lastRow)};
  if (!LogColumns(kUndoNumericFormats, columns, UndoAttribute::kFormat, &redraw)) return;
  for (LONG c = 0; c < WKS_COLUMNS; ++c)
    if (columns.test(static_cast<size_t>(c)))
      doc->columns[c].format = static_cast<WORD>((doc->columns[c].format & 0x03F0) | static_cast<WORD>(result));
  RedrawDocument(doc, &redraw, false, false);
}

void TextAlignmentCommand(WksWnd *wnd) {
  ColumnRun run;
  if (!RunForColumns(wnd, kAlignDialog, TextAlignmentDlgProc, &run)) return;
  WksDoc *doc = run.doc;
  DocContext current(doc);
  const auto &columns = run.columns;
  if (!LogColumns(kUndoTextAlignment, columns, UndoAttribute::kFormat, nullptr)) return;
  WORD align = static_cast<WORD>((run.result - 1) & (WKSF_CENTER | WKSF_RIGHT));
  for (LONG c = 0; c < WKS_COLUMNS; ++c)
    if (columns.test(static_cast<size_t>(c)))
      doc->columns[c].format = static_cast<WORD>((doc->columns[c].format & ~(WKSF_CENTER | WKSF_RIGHT)) | align);
  LONG c1, c2;
  ColumnSpan(columns, &c1, &c2);
  CellRect redraw = {c1, doc->firstRow, c2, doc->lastRow};
  RedrawDocument(doc, &redraw, false, false);
}
