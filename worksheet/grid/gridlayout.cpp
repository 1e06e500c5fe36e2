// The grid's layout, scroll and hit-test arithmetic. Row and pixel sums are
// taken in 64 bits and clamped, so a view near the last of a billion rows
// moves as one near the top.

#include "grid/gridlayout.h"

#include <string.h>

namespace {

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Visible columns placed in the layout: edges 0..PlacedCount are valid.
int PlacedCount(const WksWnd &wnd) {
  int64_t n = int64_t{wnd.lastColumn} - wnd.firstColumn + 1;
  return static_cast<int>(Clamp64(n, 0, WKS_COLUMNS));
}

// The left edge of column c in a layout, the client width standing in for
// an edge beyond the last visible column.
LONG LeftEdgeOf(const WksWnd &wnd, LONG c) {
  int64_t k = int64_t{c} - wnd.firstColumn;
  if (k < 0) return wnd.edges[0];
  if (k > PlacedCount(wnd)) return wnd.clientWidth;
  return wnd.edges[k];
}

int64_t ColumnPixels(const WksColumn &column, int cw) { return int64_t{ColumnSpan(column)} * cw; }

LONG VerticalTarget(const WksWnd &wnd, LONG docLastRow, int code, LONG value) {
  const int64_t first = wnd.firstRow, h = wnd.rowHeight;
  const int64_t a = value < 1 ? 1 : value;
  int64_t target;
  switch (code) {
    case kScrollLineUp:
      target = first - a;
      break;
    case kScrollLineDown:
      target = first + a;
      break;
    case kScrollPageUp: {
      // Back by the rows that fit, keeping a partly shown row in view
      // unless the rows fit exactly.
      int64_t step = (int64_t{wnd.headerTop} - wnd.clientHeight) / h;
      int64_t rowsEnd = (int64_t{wnd.lastRow} - first + 2) * h + wnd.headerTop - 1;
      bool exact = rowsEnd < wnd.clientHeight && wnd.gridBottom >= wnd.clientHeight - 1;
      if (!exact) step += 1;
      if (step > -1) step = -1;
      target = first + a * step;
      break;
    }
    case kScrollPageDown: {
      // The row after the last one; the last one itself when that after it
      // would end below the client (the partly shown row comes to the top).
      int64_t next = int64_t{wnd.lastRow} + 1;
      int64_t nextEnd = (next - first + 2) * h + wnd.headerTop - 1;
      if (nextEnd > wnd.clientHeight - 1) next -= 1;
      int64_t step = next - first;
      if (step < 1) step = 1;  // a window lower than a row still moves on
      target = first + a * step;
      break;
    }
    default:  // thumb codes and a given target
      target = value;
      if (code != kScrollTo && docLastRow > kVerticalScale) target = int64_t{value} * docLastRow / kVerticalScale;
      break;
  }
  return static_cast<LONG>(Clamp64(target, 0, WKS_LASTROW));
}

LONG HorizontalTarget(const WksWnd &wnd, WksColumn *columns, int code, LONG value, bool fitCursor, int cw) {
  const int64_t first = wnd.firstColumn;
  const int64_t a = value < 1 ? 1 : value;
  int64_t target;
  switch (code) {
    case kScrollLineUp:
      target = first - a;
      break;
    case kScrollLineDown:
      if (!fitCursor) {
        target = first + a;
        break;
      } else {
        // The first column that lets the cursor column show whole.
        LONG cursor = NextVisibleColumn(columns, wnd.cursorColumn, 0, wnd.activeColumn);
        int64_t sum = int64_t{wnd.edges[0]} + ColumnPixels(columns[cursor], cw);
        target = first;
        for (int64_t c = int64_t{cursor} - 1; c >= first; --c) {
          sum += ColumnPixels(columns[c], cw);
          if (sum > wnd.clientWidth) {
            target = c + 1;
            break;
          }
        }
        if (target == first && wnd.cursorColumn >= kLastColumn) {
          int64_t c = first;
          while (c < kLastColumn && ColumnHidden(columns[c])) ++c;
          target = c + 1;
        }
        target = NextVisibleColumn(columns, static_cast<LONG>(Clamp64(target, 0, kLastColumn)), 1, wnd.activeColumn);
      }
      break;
    case kScrollPageUp: {
      int64_t sum = wnd.edges[0];
      int64_t c = first - 1;
      for (; c >= 0; --c) {
        sum += ColumnPixels(columns[c], cw);
        if (sum > wnd.clientWidth) break;
      }
      target = c + (wnd.lastColumn > wnd.firstColumn ? 1 : 0);
      if (target == first) target -= 1;
      break;
    }
    case kScrollPageDown:
      target = int64_t{wnd.lastColumn} + 1;
      if (wnd.lastColumn > wnd.firstColumn && LeftEdgeOf(wnd, wnd.lastColumn + 1) > wnd.clientWidth) target -= 1;
      break;
    default:
      target = value;
      break;
  }
  target = Clamp64(target, 0, kLastColumn);
  if (target < first) {
    while (target > 0 && ColumnHidden(columns[target - 1])) --target;
  } else if (target > first) {
    // A hidden run at the old first column is passed over whole, and the
    // leftward adjustment does not lead back into it.
    int64_t low = first + 1;
    if (ColumnHidden(columns[first])) {
      int64_t end = first;
      while (end < kLastColumn && ColumnHidden(columns[end])) ++end;
      if (target < end) target = end;
      low = end;
    }
    while (target > low && ColumnHidden(columns[target - 1])) --target;
  }
  return static_cast<LONG>(target);
}

}  // namespace

int GridCharWidth() { return gWks.metrics.digitWidth > 0 ? gWks.metrics.digitWidth : 1; }

int GridRowHeight() {
  int h = gWks.metrics.text.tmHeight + 3;
  return h > 0 ? h : 1;
}

bool ColumnHidden(const WksColumn &column) { return (column.width & WKS_WIDTH_HIDDEN) != 0; }

int ColumnSpan(const WksColumn &column) {
  return ColumnHidden(column) ? 0 : (column.width & ~WKS_WIDTH_HIDDEN & 0xFF) + 1;
}

LONG HeaderDigits(LONG last) {
  static const LONG kBelow[] = {99, 999, 9999, 99999, 999999, 9999999, 99999999, 999999999};
  LONG d = 3;
  for (LONG limit : kBelow) {
    if (last < limit) return d;
    ++d;
  }
  return 11;
}

bool LayoutGrid(WksWnd &wnd, const WksColumn *columns, int cw) {
  if (cw < 1) cw = 1;
  const int64_t h = wnd.rowHeight > 0 ? wnd.rowHeight : 1;
  int64_t last = int64_t{wnd.firstRow} + (int64_t{wnd.clientHeight} - wnd.headerTop) / h - 1;
  wnd.lastRow = static_cast<LONG>(Clamp64(last, -1, WKS_LASTROW));
  LONG digits = HeaderDigits(wnd.lastRow);

  int64_t n = digits + 1;
  wnd.edges[0] = static_cast<LONG>(n * cw - cw / 2);
  wnd.charStarts[0] = static_cast<LONG>(n);
  int k = 0;
  int64_t c = wnd.firstColumn;
  for (; c <= kLastColumn && wnd.edges[k] < wnd.clientWidth; ++c) {
    n += ColumnSpan(columns[c]);
    ++k;
    wnd.edges[k] = static_cast<LONG>(n * cw - cw / 2);
    wnd.charStarts[k] = static_cast<LONG>(n);
  }
  wnd.lastColumn = static_cast<LONG>(c - 1);
  wnd.gridRight = wnd.edges[k] < wnd.clientWidth ? wnd.edges[k] : wnd.clientWidth;
  int64_t bottom = (int64_t{wnd.lastRow} - wnd.firstRow + 2) * h + wnd.headerTop - 1;
  wnd.gridBottom = static_cast<LONG>(bottom < wnd.clientHeight ? bottom : wnd.clientHeight);

  if (digits == wnd.headerDigits) return false;
  wnd.headerDigits = digits;
  return true;
}

ScrollBarValues ComputeScrollBars(const WksWnd &wnd, const WksDoc &doc) {
  ScrollBarValues v{};
  bool empty = doc.lastRow < 0 || doc.lastColumn < 0;
  v.verticalMax = empty || doc.lastRow < 20 ? kMinScrollRange : doc.lastRow;
  v.verticalShown = v.verticalMax < kVerticalScale ? v.verticalMax : kVerticalScale;
  if (v.verticalMax >= kVerticalScale)
    v.verticalPos = static_cast<LONG>(int64_t{wnd.firstRow} * kVerticalScale / v.verticalMax);
  else
    v.verticalPos = wnd.firstRow < v.verticalMax ? wnd.firstRow : v.verticalMax;
  v.horizontalMax = empty || doc.lastColumn < 20 ? kMinScrollRange : doc.lastColumn;
  v.horizontalPos = wnd.firstColumn;
  return v;
}

ScrollPlan PlanScroll(const WksWnd &wnd, WksColumn *columns, LONG docLastRow, int bar, int code, LONG value,
                      bool fitCursor, int cw, WksWnd *layout) {
  ScrollPlan plan{};
  memcpy(layout, &wnd, sizeof wnd);
  if (code < 0 || (code > kScrollThumbTrack && code != kScrollTo)) return plan;
  plan.handled = true;
  if (bar == kBarVertical) {
    plan.target = VerticalTarget(wnd, docLastRow, code, value);
    layout->firstRow = plan.target;
    LayoutGrid(*layout, columns, cw);
    plan.shift = (int64_t{wnd.firstRow} - plan.target) * wnd.rowHeight;
    bool down = plan.target > wnd.firstRow;
    LONG bottom = down ? wnd.gridBottom : layout->gridBottom;
    plan.area = {wnd.gridLeft, wnd.headerTop + wnd.rowHeight, wnd.gridRight + 1, bottom + 1};
    if (plan.shift > 0) plan.area.bottom += wnd.rowHeight;
  } else {
    plan.target = HorizontalTarget(wnd, columns, code, value, fitCursor, cw);
    layout->firstColumn = plan.target;
    LayoutGrid(*layout, columns, cw);
    if (plan.target < wnd.firstColumn)
      plan.shift = int64_t{LeftEdgeOf(*layout, wnd.firstColumn)} - layout->edges[0];
    else if (plan.target > wnd.firstColumn)
      plan.shift = int64_t{wnd.edges[0]} - LeftEdgeOf(wnd, plan.target);
    plan.area = {wnd.edges[0] + 1, wnd.headerTop, wnd.gridRight + 1, wnd.gridBottom + 1};
  }
  int64_t span = bar == kBarVertical ? plan.area.bottom - plan.area.top : plan.area.right - plan.area.left;
  int64_t magnitude = plan.shift < 0 ? -plan.shift : plan.shift;
  plan.repaint = plan.shift != 0 && magnitude >= span;
  return plan;
}

bool GridHitTest(const WksWnd &wnd, int x, int y, LONG *column, LONG *row) {
  if (x <= wnd.gridRight) {
    int placed = PlacedCount(wnd), k = 0;
    while (k < placed && wnd.edges[k] < x) ++k;
    *column = wnd.edges[k] < x ? wnd.lastColumn + 1 : k == 0 ? -1 : wnd.firstColumn + k - 1;
  } else {
    *column = wnd.lastColumn + 1;
  }
  const int h = wnd.rowHeight > 0 ? wnd.rowHeight : 1;
  if (y <= wnd.gridBottom) {
    int v = y < 0 ? -1 : y / h - 2;
    *row = v >= 0 ? static_cast<LONG>(Clamp64(int64_t{wnd.firstRow} + v, 0, WKS_LASTROW)) : -1;
  } else {
    *row = wnd.lastRow + 1;
  }
  return wnd.gridLeft <= x && x < wnd.gridRight && wnd.headerTop <= y && y < wnd.gridBottom;
}

int GridHitColumnEdge(const WksWnd &wnd, int x, int y) {
  const int h = wnd.rowHeight;
  if (y < h || y >= 2 * h || x < 0 || x >= wnd.clientWidth) return 0;
  int placed = PlacedCount(wnd);
  int best = 0;
  for (int k = 1; k <= placed; ++k) {
    int d = x - wnd.edges[k];
    if (d <= -kEdgeZone || d >= kEdgeZone) continue;
    if (best == 0) {
      best = k;
      continue;
    }
    int bd = x - wnd.edges[best];
    int ad = d < 0 ? -d : d, abd = bd < 0 ? -bd : bd;
    if (wnd.edges[k] == wnd.edges[best]) {
      if (x >= wnd.edges[k]) best = k;  // at or right of a shared edge: the last of it
    } else if (ad < abd || (ad == abd && d <= 0)) {
      best = k;
    }
  }
  return best;
}

LONG NextVisibleColumn(WksColumn *columns, LONG column, int direction, LONG activeColumn) {
  LONG c = column > kLastColumn ? kLastColumn : column < 0 ? 0 : column;
  if (!ColumnHidden(columns[c])) return c;
  const LONG given = c;
  if (direction <= 0 && c < activeColumn && c > 0) {
    while (c > 0 && ColumnHidden(columns[c])) --c;
    if (!ColumnHidden(columns[c])) return c;
  }
  while (c < kLastColumn && ColumnHidden(columns[c])) ++c;
  if (!ColumnHidden(columns[c])) return c;
  c = kLastColumn;
  while (c > 0 && ColumnHidden(columns[c])) --c;
  if (c == 0) {
    columns[given].width &= static_cast<BYTE>(~WKS_WIDTH_HIDDEN);
    return given;
  }
  return c;
}
