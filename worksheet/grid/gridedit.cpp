// The grid's keyboard and in-place editing: the edit line's subclass, the
// commit of its text into the active cell, and moves of the active cell.

#include "grid/gridedit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cells/cells.h"
#include "context.h"
#include "format/cellfloat.h"
#include "format/numformat.h"
#include "format/utils.h"
#include "grid/gridlayout.h"
#include "grid/gridpaint.h"
#include "grid/gridwnd.h"
#include "grid/marks.h"
#include "grid/redraw.h"
#include "msgids.h"
#include "report.h"
#include "tables.h"

namespace {

const char kModule[] = "wkscore";
constexpr UINT kClearCommand = 10135;

// The edit buffer: a quote, 255 characters and the terminator.
char gEdit[kEditMax + 2];
WNDPROC gEditProc = nullptr;

bool Has(const WksWnd *wnd, WORD bits) { return wnd->doc && (wnd->doc->flags & bits) != 0; }
void SetBits(WksWnd *wnd, WORD bits) { wnd->doc->flags |= bits; }
void ClearBits(WksWnd *wnd, WORD bits) { wnd->doc->flags &= static_cast<WORD>(~bits); }
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

WksWnd *EditRecord(HWND edit) {
  HWND grid = GetParent(edit);
  HWND doc = grid ? GetParent(grid) : nullptr;
  auto *wnd = doc ? reinterpret_cast<WksWnd *>(GetWindowLongPtr(doc, kDocWordRecord)) : nullptr;
  return IsLiveWnd(wnd) ? wnd : nullptr;
}

void RecordEdit(WksWnd *wnd) { EditStarting(wnd->activeColumn, wnd->activeRow); }

// The active cell repainted from its stored value.
void RepaintActive(WksWnd *wnd) {
  char text[kNumberTextMax];
  int kind = GetCellEditText(wnd->activeRow, wnd->activeColumn, text, sizeof text, true);
  InvertActiveCell(*wnd, nullptr);
  PaintCellText(*wnd, nullptr, wnd->activeRow, wnd->activeColumn, text, kind == WKS_NUMBER ? 1 : 2);
  InvertActiveCell(*wnd, nullptr);
}

// Ends an edit with a commit and gives the grid the focus again.
void CommitAndHandBack(WksWnd *wnd) {
  ClearBits(wnd, kGridEditFocus | kGridCaret);
  CommitEdit();
  if (!IsLiveWnd(wnd)) return;
  SetScrollBars(nullptr, wnd, false);
  UpdateEditLine(wnd);
  RepaintActive(wnd);
  SetFocus(wnd->grid);
}

LRESULT CALLBACK EditLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WksWnd *wnd = EditRecord(edit);
  WNDPROC base = gEditProc;
  if (wnd == nullptr || base == nullptr || !PushWksWnd(wnd))
    return base ? CallWindowProc(base, edit, message, wParam, lParam) : DefWindowProc(edit, message, wParam, lParam);
  LRESULT result = 0;
  bool swallowed = false;
  if (message == WM_KEYDOWN) {
    bool control = KeyDown(VK_CONTROL);
    if (control && wParam == VK_RETURN) {
      MessageBeep(0);
      swallowed = true;
    } else if (!control) {
      switch (wParam) {
        case VK_LEFT:
        case VK_RIGHT:
          if (Has(wnd, kGridCaret)) break;
          [[fallthrough]];
        case VK_TAB:
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
          CommitAndHandBack(wnd);
          if (IsLiveWnd(wnd) && wParam != VK_RETURN) SendMessage(wnd->grid, WM_KEYDOWN, wParam, lParam);
          swallowed = true;
          break;
        case VK_ESCAPE: {
          UpdateEditLine(wnd);
          char text[kEditMax + 2];
          GetWindowText(edit, text, sizeof text);
          InvertActiveCell(*wnd, nullptr);
          PaintCellText(*wnd, nullptr, wnd->activeRow, wnd->activeColumn, text, 0);
          InvertActiveCell(*wnd, nullptr);
          ClearBits(wnd, kGridEditFocus | kGridCaret);
          SetFocus(wnd->grid);
          swallowed = true;
          break;
        }
        case VK_F2:
          SetBits(wnd, kGridCaret);
          swallowed = true;
          break;
      }
    }
  } else if (message == WM_CHAR) {
    if (wParam == '\r' || wParam == 27 || wParam == '\t' || wParam == '\n') {
      swallowed = true;
    } else if (wParam == '\b' && GetWindowTextLength(edit) == 0) {
      PostMessage(wnd->grid, WM_COMMAND, MAKEWPARAM(kEditLineId, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
      SetBits(wnd, kGridTyped);
      swallowed = true;
    } else if (wParam != '\b' && GetWindowTextLength(edit) >= kEditMax) {
      MessageBeep(0);
      swallowed = true;
    } else {
      SetBits(wnd, kGridTyped);
    }
  }
  if (!swallowed && IsWindow(edit)) result = CallWindowProc(base, edit, message, wParam, lParam);
  PopWksWnd();
  return result;
}

LONG ClampRow(int64_t row) { return static_cast<LONG>(row < 0 ? 0 : row > WKS_LASTROW ? WKS_LASTROW : row); }
LONG ClampColumn(int64_t c) { return static_cast<LONG>(c < 0 ? 0 : c > kLastColumn ? kLastColumn : c); }

void DropMarks(WksWnd *wnd) {
  if (wnd->markCount > 0) DrawMarks(*wnd, nullptr);
  wnd->markCount = 0;
}

LONG ScrollCurrent(WksWnd *wnd, int bar, int code, LONG value, bool fit = false) {
  return Scroll(wnd->window, bar, code, value, fit);
}

}  // namespace

bool ReadsAsNumber(char *text, bool quotes) {
  char *p = text;
  bool quoted = false;
  if (*p == '"' || *p == '\'') {
    if (!quotes) return false;
    quoted = true;
    ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return false;
  bool digit = false, point = false, exponent = false;
  const char *start = p;
  for (const char *q = p; *q; ++q) {
    char c = *q;
    if ((c == '+' || c == '-') && (q == start || (exponent && (q[-1] == 'e' || q[-1] == 'E')))) continue;
    if (c >= '0' && c <= '9') {
      digit = true;
      continue;
    }
    if (c == '.' && !point && !exponent) {
      point = true;
      continue;
    }
    if ((c == 'e' || c == 'E') && digit && !exponent) {
      exponent = true;
      continue;
    }
    return false;
  }
  if (quoted) {
    memmove(text, text + 1, strlen(text));
    return false;
  }
  return true;
}

int GetCellEditText(LONG row, LONG column, char *buffer, int size, bool columnFormat) {
  if (size < 1) return 0;
  buffer[0] = '\0';
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || column < 0 || column > kLastColumn) return 0;
  char text[kNumberTextMax];
  int kind = GetCell(row, column, text, sizeof text);
  if (kind == WKS_NUMBER) {
    float v;
    memcpy(&v, text, sizeof v);
    FormatNumber(buffer, size, columnFormat ? doc->columns[column].format : WKSF_DEFAULT, v);
  } else if (kind == WKS_TEXT) {
    GetCell(row, column, buffer, size);  // cut to the buffer
  }
  return kind;
}

void UpdateEditLine(WksWnd *wnd) {
  if (wnd == nullptr || wnd->doc == nullptr) return;
  char text[kEditMax + 2];
  // Room for a quote in front of 255 characters.
  int kind = GetCellEditText(wnd->activeRow, wnd->activeColumn, text + 1, kEditMax + 1, true);
  char *shown = text + 1;
  if (kind == WKS_TEXT) {
    char copy[kEditMax + 2];
    strcpy(copy, shown);
    if (ReadsAsNumber(copy, false)) {
      text[0] = '\'';
      shown = text;
    }
  }
  ClearBits(wnd, kGridTyped);
  if (wnd->editLine) SetWindowText(wnd->editLine, shown);
  ShowActiveCellName(wnd);
}

void CommitEdit() {
  WksWnd *wnd = gWks.currentWnd;
  if (wnd == nullptr || !Has(wnd, kGridTyped)) return;
  ClearBits(wnd, kGridTyped);
  WksDoc *doc = wnd->doc;
  if (wnd->editLine) GetWindowText(wnd->editLine, gEdit, kEditMax + 1);
  const LONG row = wnd->activeRow, column = wnd->activeColumn;
  if (ReadsAsNumber(gEdit, true)) {
    float f;
    if (!TextFloat(gEdit, strtod(gEdit, nullptr), &f)) {
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdNumberTooLarge);
      gEdit[0] = '\0';
      return;
    }
    if (!SetCell(row, column, &f, WKS_NUMBER)) return;
  } else if (gEdit[0] == '\0') {
    if (!SetCell(row, column, nullptr, WKS_EMPTY)) return;
  } else if (!SetCell(row, column, gEdit, WKS_TEXT)) {
    return;
  }
  if (IsLiveWnd(wnd) && IsLiveDoc(doc)) RedrawActiveCell();
}

void PaintCellText(WksWnd &wnd, HDC dc, LONG row, LONG column, const char *text, int mode) {
  RECT cell;
  if (wnd.doc == nullptr || !CellPixels(wnd, row, column, &cell)) return;
  HDC own = dc || wnd.grid == nullptr ? nullptr : GetDC(wnd.grid);
  HDC target = dc ? dc : own;
  if (target == nullptr) return;
  const WksColumn &col = wnd.doc->columns[column];
  CellRect one = {column, row, column, row};
  bool inverse = !(wnd.doc->flags & kGridPainting) && wnd.markCount > 0 && MarksMeet(wnd, one);
  int saved = SaveDC(target);
  if (saved == 0) WKS_INTERNAL(kModule);  // the colours are set again by every paint
  SetBkColor(target, inverse ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SetTextColor(target, inverse ? RGB(255, 255, 255) : RGB(0, 0, 0));
  char copy[kNumberTextMax];
  snprintf(copy, sizeof copy, "%s", text);
  bool number = mode == 1 || (mode == 0 && ReadsAsNumber(copy, false));
  int length = static_cast<int>(strlen(text));
  const int cellWidth = cell.right - cell.left;
  int width = number ? NumberTextWidth(target, col.format, text) : 0;
  if (!number) {
    SIZE size = {0, 0};
    if (length) GetTextExtentPoint(target, text, length, &size);
    width = size.cx;
  }
  LONG x = cell.left;
  const char *shown = text;
  static const char kHashes[] = "#######################";
  if (number) {
    if (mode == 1 && width >= cellWidth) {
      shown = kHashes;
      length = kOverflowWidth;
    } else {
      x = cell.right - width;
    }
  } else if (width < cellWidth) {
    if (col.format & WKSF_RIGHT)
      x = cell.right - width;
    else if (col.format & WKSF_CENTER)
      x = (cell.right - width + cell.left) / 2;
  }
  ExtTextOut(target, x, cell.top, ETO_OPAQUE | ETO_CLIPPED, &cell, shown, static_cast<UINT>(length), nullptr);
  if (saved && !RestoreDC(target, saved)) WKS_INTERNAL(kModule);
  if (own) ReleaseDC(wnd.grid, own);
}

void MoveActiveCell(WksWnd *wnd, LONG row, LONG column, bool shift, bool control) {
  WksDoc *doc = wnd->doc;
  InvertActiveCell(*wnd, nullptr);
  CommitEdit();
  if (!IsLiveWnd(wnd) || !IsLiveDoc(doc)) return;
  const LONG targetRow = row, targetColumn = column;
  row = ClampRow(row);
  column = NextVisibleColumn(doc->columns, ClampColumn(column), 0, wnd->activeColumn);
  if (shift && !control) {
    if (!(doc->flags & kGridMarking)) {
      bool ok;
      if (wnd->markCount > 0 && (doc->flags & kGridJustMarked)) {
        wnd->currentMark = wnd->marks[--wnd->markCount];
        wnd->drawn = MarkToPixels(*wnd, wnd->currentMark);
        ok = true;
      } else {
        ok = BeginMark(*wnd, wnd->activeColumn, wnd->activeRow) != 0;
        if (ok) {
          wnd->anchorColumn = wnd->activeColumn;
          wnd->anchorRow = wnd->activeRow;
        }
      }
      if (ok) {
        ClearBits(wnd, kGridEditFocus | kGridCaret);
        SetBits(wnd, kGridMarking | kGridJustMarked | kGridKeyMark);
      }
    }
    if (doc->flags & kGridMarking) ExtendMark(*wnd, row, column);
    wnd->cursorRow = row;
    wnd->cursorColumn = column;
  } else {
    int64_t dr = int64_t{wnd->markCount > 0 ? targetRow : row} - wnd->cursorRow;
    int64_t dc = int64_t{wnd->markCount > 0 ? targetColumn : column} - wnd->cursorColumn;
    wnd->activeRow = ClampRow(wnd->activeRow + dr);
    wnd->activeColumn = NextVisibleColumn(doc->columns, ClampColumn(wnd->activeColumn + dc), 0, wnd->activeColumn);
    wnd->cursorRow = wnd->activeRow;
    wnd->cursorColumn = wnd->activeColumn;
    if (doc->flags & kGridJustMarked) {
      bool moved = false;
      if (wnd->activeRow < wnd->firstRow || wnd->activeRow >= wnd->lastRow) {
        wnd->firstRow = wnd->activeRow;
        moved = true;
      }
      if (wnd->activeColumn < wnd->firstColumn || wnd->activeColumn > wnd->lastColumn) {
        wnd->firstColumn = wnd->activeColumn;
        moved = true;
      }
      if (moved) {
        Relayout(wnd);
        InvalidateRect(wnd->grid, nullptr, TRUE);
      }
    }
    ClearBits(wnd, kGridJustMarked);
    if (control && (doc->flags & kGridMarking)) {
      ClearBits(wnd, kGridMarking | kGridKeyMark);
      AddCurrentMark(*wnd);
    }
    if (!shift && !control) {
      DropMarks(wnd);
      ClearBits(wnd, kGridMarking | kGridKeyMark);
    }
  }
  InvertActiveCell(*wnd, nullptr);
  SetScrollBars(nullptr, wnd, false);
  UpdateEditLine(wnd);
}

void GridKeyDown(WksWnd *wnd, UINT key, LPARAM lParam) {
  WksDoc *doc = wnd->doc;
  if (doc == nullptr || (doc->flags & kGridCaptured)) return;
  const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL);
  LONG n = LOWORD(lParam);
  if (n < 1) n = 1;
  switch (key) {
    case VK_TAB:
      if (shift)
        MoveActiveCell(wnd, wnd->cursorRow, wnd->cursorColumn - 1, false, false);
      else
        GridKeyDown(wnd, VK_RIGHT, lParam);
      break;
    case VK_ESCAPE:
      if (wnd->markCount > 0) {
        InvertActiveCell(*wnd, nullptr);
        DropMarks(wnd);
        InvertActiveCell(*wnd, nullptr);
      }
      break;
    case VK_SPACE:
      if (shift || control) {
        wnd->anchorRow = control ? -1 : wnd->activeRow;
        wnd->anchorColumn = shift ? -1 : wnd->activeColumn;
        if (BeginMark(*wnd, wnd->anchorColumn, wnd->anchorRow)) {
          SetBits(wnd, kGridJustMarked);
          AddCurrentMark(*wnd);
        }
      }
      break;
    case VK_PRIOR:
      if (wnd->firstRow > 0) {
        LONG d = wnd->cursorRow - wnd->firstRow;
        LONG first = ScrollCurrent(wnd, kBarVertical, kScrollPageUp, n);
        MoveActiveCell(wnd, first + d, wnd->cursorColumn, shift, control);
      }
      break;
    case VK_NEXT:
      if (wnd->firstRow < WKS_LASTROW) {
        LONG d = wnd->cursorRow - wnd->firstRow;
        LONG first = ScrollCurrent(wnd, kBarVertical, kScrollPageDown, n);
        MoveActiveCell(wnd, static_cast<LONG>(ClampRow(int64_t{first} + d)), wnd->cursorColumn, shift, control);
      }
      break;
    case VK_END:
      if (doc->lastRow >= 0) {
        ScrollCurrent(wnd, kBarVertical, kScrollTo, doc->lastRow);
        MoveActiveCell(wnd, doc->lastRow, wnd->cursorColumn, shift, control);
      }
      break;
    case VK_HOME:
      ScrollCurrent(wnd, kBarVertical, kScrollTo, 0);
      MoveActiveCell(wnd, 0, wnd->cursorColumn, shift, control);
      break;
    case VK_LEFT:
      if (wnd->cursorColumn > 0) {
        LONG to = NextVisibleColumn(doc->columns, wnd->cursorColumn - 1, 0, wnd->activeColumn);
        if (to < wnd->firstColumn) ScrollCurrent(wnd, kBarHorizontal, kScrollLineUp, 1);
        MoveActiveCell(wnd, wnd->cursorRow, wnd->cursorColumn - 1, shift, control);
      }
      break;
    case VK_UP:
      if (wnd->cursorRow > 0) {
        if (wnd->cursorRow - n < wnd->firstRow && wnd->firstRow > 0) ScrollCurrent(wnd, kBarVertical, kScrollLineUp, n);
        MoveActiveCell(wnd, wnd->cursorRow - n, wnd->cursorColumn, shift, control);
      }
      break;
    case VK_RIGHT:
      // At column IV nothing lies further right.
      if (wnd->cursorColumn < kLastColumn) {
        MoveActiveCell(wnd, wnd->cursorRow, wnd->cursorColumn + 1, shift, control);
        if (!IsLiveWnd(wnd)) return;
        LONG next = wnd->cursorColumn < kLastColumn
                        ? NextVisibleColumn(doc->columns, wnd->cursorColumn + 1, 1, wnd->activeColumn)
                        : kLastColumn;
        // Column IV may be the last visible column while only a sliver of
        // it shows: the view scrolls until it is whole.
        if (next >= wnd->lastColumn) ScrollCurrent(wnd, kBarHorizontal, kScrollLineDown, 1, true);
      }
      break;
    case VK_DOWN:
      if (wnd->firstRow < WKS_LASTROW) {
        if (int64_t{wnd->cursorRow} + n >= wnd->lastRow) ScrollCurrent(wnd, kBarVertical, kScrollLineDown, n);
        MoveActiveCell(wnd, ClampRow(int64_t{wnd->cursorRow} + n), wnd->cursorColumn, shift, control);
      }
      break;
    case VK_DELETE:
      SendMessage(GetParent(wnd->grid), WM_COMMAND, kClearCommand, 0);
      break;
    case VK_F2:
      SetBits(wnd, kGridEditFocus | kGridCaret);
      RecordEdit(wnd);
      SetFocus(wnd->editLine);
      break;
  }
}

void GridKeyUp(WksWnd *wnd, UINT key) {
  if (key != VK_SHIFT || wnd->doc == nullptr) return;
  if ((wnd->doc->flags & (kGridMarking | kGridKeyMark)) == (kGridMarking | kGridKeyMark)) {
    ClearBits(wnd, kGridMarking | kGridKeyMark);
    AddCurrentMark(*wnd);
  }
}

void GridChar(WksWnd *wnd, UINT ch) {
  WksDoc *doc = wnd->doc;
  if (doc == nullptr || (doc->flags & (kGridCaptured | kGridMarking))) return;
  if (ch == '\t' || ch == 27 || KeyDown(VK_CONTROL)) return;
  if (ch == ' ' && KeyDown(VK_SHIFT)) return;
  gEdit[0] = '\0';
  SetBits(wnd, kGridEditFocus);  // before the focus moves: the edit line's notice records nothing more
  SetWindowText(wnd->editLine, "");
  RecordEdit(wnd);
  SetFocus(wnd->editLine);
  if (IsLiveWnd(wnd)) SendMessage(wnd->editLine, WM_CHAR, ch, 0);
}

void EditLineNotice(WksWnd *wnd, UINT code) {
  if (code == EN_SETFOCUS) {
    if (!Has(wnd, kGridEditFocus)) {
      SetBits(wnd, kGridEditFocus);
      RecordEdit(wnd);
    }
  } else if (code == EN_CHANGE) {
    GetWindowText(wnd->editLine, gEdit, kEditMax + 1);
    InvertActiveCell(*wnd, nullptr);
    PaintCellText(*wnd, nullptr, wnd->activeRow, wnd->activeColumn, gEdit, 0);
    InvertActiveCell(*wnd, nullptr);
  }
}

void SubclassEditLine(WksWnd *wnd) {
  if (wnd->editLine == nullptr) return;
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(wnd->editLine, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditLineProc)));
  if (old != EditLineProc) gEditProc = old;
}
