// Painting the grid. Lines are one-pixel pattern copies in the colour of
// the brush selected; header boxes take the button face; cells are white
// with black text; the area beyond the grid is grey.

#include "grid/gridpaint.h"

#include <stdio.h>
#include <string.h>

#include "cells/cells.h"
#include "format/numformat.h"
#include "format/utils.h"
#include "grid/gridlayout.h"
#include "msgids.h"
#include "report.h"

namespace {

// PaintGrid turns the area to paint into a range of rows and columns with GridHitTest, draws
// headers and lines, hands each column that may hold data to PaintColumn, and greys what lies
// beyond the grid. Positions come from the window record, so LayoutGrid must have run for the
// current client size and first row and column. Edges are pixels and charStarts are characters,
// both indexed from the first visible column. The cell cursor is no part of PaintGrid:
// InvertActiveCell toggles it separately, and its caller must keep the toggles in pairs around a
// change.
const char kModule[] = "wkscore";
constexpr int kCellTextMax = 512;  // characters of a cell's text that are drawn

LONG Min(LONG a, LONG b) { return a < b ? a : b; }
LONG Max(LONG a, LONG b) { return a > b ? a : b; }

// Uses the brush selected in the DC. Callers pass differences of clamped bounds, which turn zero
// or negative when a line misses the area; those draw nothing.
void Line(HDC dc, LONG x, LONG y, LONG w, LONG h) {
  if (w > 0 && h > 0) PatBlt(dc, x, y, w, h, PATCOPY);
}

void Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, HBRUSH brush) {
  if (right <= left || bottom <= top) return;
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// 0 for empty text, and also when measuring fails, as the size starts at zero.
int TextWidth(HDC dc, const char *text, int length) {
  SIZE size = {0, 0};
  if (length > 0) GetTextExtentPoint(dc, text, length, &size);
  return size.cx;
}

// Header text in the box (left + 1 .. right - 1) at `top`: centred, or
// right-aligned when it is wider than the box, so a long row number keeps
// its last digits in view.
void HeaderText(HDC dc, LONG left, LONG right, LONG top, const char *text) {
  int length = static_cast<int>(strlen(text));
  int width = TextWidth(dc, text, length);
  LONG boxLeft = left + 1, boxRight = right - 1;
  // For left 0 and right 41 the box runs from 1 to 40: text 20 wide starts at 1 + 19 / 2 = 10,
  // while text 45 wide starts at 40 - 45 = -5, so its end stays in the box.
  LONG x = width > boxRight - boxLeft - 1 ? boxRight - width : boxLeft + (boxRight - boxLeft - width) / 2;
  TextOut(dc, x, top, text, length);
}

// y of the top of visible row r (its line above is at top - 1).
LONG RowTop(const WksWnd &wnd, LONG row) { return wnd.headerTop + (row - wnd.firstRow + 1) * wnd.rowHeight; }

}  // namespace

// Tests the range of the last layout only. A hidden column inside that range passes, so drawing
// code checks for hidden columns itself.
bool IsCellVisible(const WksWnd &wnd, LONG row, LONG column) {
  return row >= wnd.firstRow && row <= wnd.lastRow && column >= wnd.firstColumn && column <= wnd.lastColumn;
}

bool CellPixels(const WksWnd &wnd, LONG row, LONG column, RECT *cell) {
  if (!IsCellVisible(wnd, row, column)) return false;
  // RowTop counts the header row as one: with headerTop 16, height 16 and first row 10, row 12 has
  // its top at 16 + 3 * 16 = 64, and the cell's pixels run from 65 to 78.
  LONG k = column - wnd.firstColumn, top = RowTop(wnd, row);
  *cell = {wnd.charStarts[k] * GridCharWidth(), top + 1, wnd.edges[k + 1] - 2, top + wnd.rowHeight - 2};
  return true;
}

int NumberTextWidth(HDC dc, WORD format, const char *text) {
  int length = static_cast<int>(strlen(text));
  if (!(format & WKSF_FIXED)) return TextWidth(dc, text, length);
  // Fixed layout is counted: every character a digit's width, the point
  // and a leading minus at their own.
  const SharedMetrics &m = gWks.metrics;
  int64_t cw = GridCharWidth();
  // With digits 8 wide, a point of 4 and a minus of 5, "-12.50" counts 6 * 8 = 48, less 4 for the
  // point and 3 for the minus: 41. The sum is kept in 64 bits and then brought into the range of
  // int.
  int64_t width = int64_t{length} * cw;
  if ((format & WKSF_DIGITS) != 0 && strchr(text, '.')) width += m.pointWidth - cw;
  if (text[0] == '-') width += m.minusWidth - cw;
  return static_cast<int>(width < 0 ? 0 : width > 0x7FFFFFFF ? 0x7FFFFFFF : width);
}

void PaintColumn(WksWnd &wnd, HDC dc, LONG column, LONG firstRow, LONG lastRow) {
  WksDoc *doc = wnd.doc;
  if (doc == nullptr || column < wnd.firstColumn || column > wnd.lastColumn) return;
  const WksColumn &col = doc->columns[column];
  if (ColumnHidden(col)) return;
  LONG colFirst, colLast;
  if (!GetColExtents(column, &colFirst, &colLast)) return;
  // The rows asked for are cut to those the column has cells in and to those in view, so GetCell
  // is not called for rows outside them.
  firstRow = Max(Max(firstRow, colFirst), wnd.firstRow);
  lastRow = Min(Min(lastRow, colLast), wnd.lastRow);
  if (firstRow > lastRow) return;

  const int cw = GridCharWidth();
  const LONG k = column - wnd.firstColumn;
  const LONG left = wnd.charStarts[k] * cw, right = wnd.edges[k + 1];
  // Two pixels stay free before the column line. Width 9 at 8 pixels per character gives 10 * 8 -
  // 2 = 78, and a number 78 wide already counts as too wide.
  const int cellWidth = ColumnSpan(col) * cw - 2;
  // The clip and colours as they were, to undo by hand when the state
  // cannot be saved or restored, so that the columns after this one paint.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // The answer is 1 only when the DC has a clip region. Otherwise a null region is selected at the
  // end, which removes the clip set below.
  const bool clipped = clip && GetClipRgn(dc, clip) == 1;
  const COLORREF oldBack = GetBkColor(dc), oldText = GetTextColor(dc);
  int saved = SaveDC(dc);
  if (saved == 0) WKS_INTERNAL(kModule);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  // Long text and the row of '#' are cut here, short of the column line and outside the header
  // row.
  IntersectClipRect(dc, left, wnd.headerTop, right - 2, wnd.gridBottom);
  char text[kCellTextMax];
  for (LONG row = firstRow; row <= lastRow; ++row) {
    float value;
    int kind = GetCell(row, column, text, sizeof text);
    if (kind != WKS_NUMBER && kind != WKS_TEXT) continue;
    LONG y = RowTop(wnd, row) + 1;
    if (kind == WKS_NUMBER) {
      // For a number GetCell leaves the bytes of a float in the buffer. They are copied out first
      // because FormatNumber writes its text over them.
      memcpy(&value, text, sizeof value);
      FormatNumber(text, sizeof text, col.format, value);
      int width = NumberTextWidth(dc, col.format, text);
      // A number that does not fit is replaced as a whole, since digits cut off by the clip would
      // read as another number.
      if (width >= cellWidth) {
        static const char kHashes[] = "#######################";
        TextOut(dc, left, y, kHashes, kOverflowWidth);
      } else {
        TextOut(dc, right - 2 - width, y, text, static_cast<int>(strlen(text)));
      }
    } else {
      int length = static_cast<int>(strlen(text));
      int width = TextWidth(dc, text, length);
      LONG x = left;
      // Alignment applies only to text that fits; wider text starts at the left so that its
      // beginning shows.
      if (width < cellWidth) {
        if (col.format & WKSF_RIGHT)
          x = right - 2 - width;
        else if (col.format & WKSF_CENTER)
          x = (right - 2 - width + left) / 2;
      }
      TextOut(dc, x, y, text, length);
    }
  }
  if (saved == 0 || !RestoreDC(dc, saved)) {
    if (saved) WKS_INTERNAL(kModule);
    SelectClipRgn(dc, clipped ? clip : nullptr);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
  }
  if (clip) DeleteObject(clip);
}

void PaintGrid(WksWnd &wnd, HDC dc, const RECT &area) {
  WksDoc *doc = wnd.doc;
  if (doc == nullptr) return;
  // Marks the document as painting until the last line of the function; a return added in between
  // would leave the bit set.
  doc->flags |= kGridPainting;
  const SharedMetrics &m = gWks.metrics;
  const LONG h = wnd.rowHeight, top = wnd.headerTop, edge0 = wnd.edges[0];
  HBRUSH face = m.buttonFace ? m.buttonFace : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));

  LONG c1, r1, c2, r2;
  GridHitTest(wnd, area.left, area.top, &c1, &r1);
  // The area's right and bottom are exclusive, hence the - 1. An area wholly inside a header gives
  // -1 here, and the matching loop below does not run.
  GridHitTest(wnd, area.right - 1, area.bottom - 1, &c2, &r2);
  r2 = Min(r2, WKS_LASTROW);
  c2 = Min(c2, kLastColumn);
  // The area reaches the header column: the corner box is painted, and the column loop starts at
  // the first visible column instead of -1.
  if (c1 < 0) {
    Fill(dc, wnd.gridLeft, top, edge0, top + h - 1, face);
    HeaderText(dc, wnd.gridLeft, edge0, top + 1, "*");
    c1 = wnd.firstColumn;
  }
  if (r1 < 0) {
    Line(dc, area.left, top - 1, area.right - area.left, 1);
    Line(dc, wnd.indicatorWidth, 0, 1, top - 1);
    Line(dc, area.left, top - 1 + h, area.right - area.left, 1);
    r1 = wnd.firstRow;
  }
  if (area.left <= edge0 && edge0 < area.right)
    Line(dc, edge0, Max(top, area.top), 1, Min(wnd.gridBottom, area.bottom) - Max(top, area.top));

  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  const bool headerColumn = area.left < edge0;
  if (headerColumn)
    Fill(dc, Max(area.left, wnd.gridLeft), Max(area.top, top + h), Min(area.right, edge0),
         Min(area.bottom, wnd.gridBottom), face);
  const LONG lastRow = Min(r2, wnd.lastRow);
  // Lines stay inside the area, as a paint's clip would keep them.
  const LONG lineLeft = Max(wnd.gridLeft, area.left), lineRight = Min(wnd.gridRight, area.right);
  char text[16];
  for (LONG r = r1; r <= lastRow; ++r) {
    // The header row is place 0, the first visible row place 1. With top 16 and height 16 that
    // row's number is drawn at y 33 and its bottom line at 47, one pixel above the next row.
    LONG place = r - wnd.firstRow + 1;
    if (headerColumn) {
      snprintf(text, sizeof text, "%ld", static_cast<long>(r) + 1);
      HeaderText(dc, wnd.gridLeft, edge0, top + place * h + 1, text);
    }
    LONG y = top + (place + 1) * h - 1;
    if (y < wnd.gridBottom && y >= area.top && y < area.bottom) Line(dc, lineLeft, y, lineRight - lineLeft, 1);
  }

  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const bool headerRow = area.top < top + h && area.bottom > top;
  if (headerRow) Fill(dc, Max(area.left, edge0 + 1), top, Min(area.right, wnd.gridRight), top + h - 1, face);
  const LONG lastColumn = Min(c2, wnd.lastColumn);
  for (LONG c = c1; c <= lastColumn; ++c) {
    LONG k = c - wnd.firstColumn;
    LONG left = wnd.edges[k], right = wnd.edges[k + 1];
    // A hidden column has both edges at the same x; its letters would be drawn over its
    // neighbours.
    if (left == right) continue;
    if (headerRow) {
      ColumnToLetters(text, c);
      HeaderText(dc, left, right, top + 1, text);
    }
    LONG from = Max(top, area.top);
    if (right >= area.left && right < area.right) Line(dc, right, from, 1, Min(wnd.gridBottom, area.bottom) - from);
  }
  SetBkColor(dc, oldBack);

  // Negative extents mean there are no cells to paint. Otherwise the painted range is cut to the
  // document's used block.
  if (doc->lastRow >= 0 && doc->lastColumn >= 0) {
    LONG pr1 = Max(r1, doc->firstRow), pr2 = Min(lastRow, doc->lastRow);
    LONG pc1 = Max(c1, doc->firstColumn), pc2 = Min(lastColumn, doc->lastColumn);
    for (LONG c = pc1; c <= pc2 && pr1 <= pr2; ++c) PaintColumn(wnd, dc, c, pr1, pr2);
  }

  if (area.bottom > wnd.gridBottom) {
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    Fill(dc, area.left, wnd.gridBottom + 1, area.right, area.bottom, grey);
    // Drawn in black: Fill passes its own brush to FillRect and leaves the selected one alone.
    Line(dc, lineLeft, wnd.gridBottom, lineRight - lineLeft, 1);
  }
  if (area.right > wnd.gridRight) {
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    LONG right = wnd.clientWidth > area.right ? area.right + 1 : area.right;
    Fill(dc, wnd.gridRight + 1, Max(area.top, h), right, area.bottom, grey);
  }
  SelectObject(dc, oldBrush);
  doc->flags &= static_cast<WORD>(~kGridPainting);
}

void MeasureGridMetrics(HDC dc, SharedMetrics &m) {
  // The paint code selects no font and a new DC starts with the system font, so these widths fit
  // what it draws. NumberTextWidth counts with the point and minus widths.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &m.text);
  int extra = GetTextCharacterExtra(dc);
  m.digitWidth = TextWidth(dc, "8", 1) + extra;
  m.pointWidth = TextWidth(dc, ".", 1) + extra;
  m.minusWidth = TextWidth(dc, "-", 1) + extra;
  if (old) SelectObject(dc, old);
}

// Inverts a frame two pixels thick at the sides and one at top and bottom, clear of the grid
// lines. With edges 40 and 120, top 32 and height 16, the outer box is 41, 32 to 120, 47 and the
// hole 43, 33 to 118, 46.
void InvertActiveCell(WksWnd &wnd, HDC dc) {
  if (!IsCellVisible(wnd, wnd.activeRow, wnd.activeColumn)) return;
  LONG k = wnd.activeColumn - wnd.firstColumn;
  if (wnd.edges[k] == wnd.edges[k + 1]) return;  // a hidden column shows no cursor
  // Only a DC fetched here is released; the caller's stays with the caller.
  HDC own = dc ? nullptr : GetDC(wnd.grid);
  HDC target = dc ? dc : own;
  if (target == nullptr) return;
  LONG top = RowTop(wnd, wnd.activeRow);
  RECT inner = {wnd.edges[k] + 3, top + 1, wnd.edges[k + 1] - 2, top + wnd.rowHeight - 2};
  // The hole is cut into a saved state, so the caller's clip stays whole.
  int saved = SaveDC(target);
  ExcludeClipRect(target, inner.left, inner.top, inner.right, inner.bottom);
  RECT outer = {inner.left - 2, inner.top - 1, inner.right + 2, inner.bottom + 1};
  InvertRect(target, &outer);
  if (saved) RestoreDC(target, saved);
  if (own) ReleaseDC(wnd.grid, own);
}
