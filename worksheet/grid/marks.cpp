// Marks of a grid window: the list, the mark being made, their pixels and
// the walk over their union.

#include "grid/marks.h"

#include <stdint.h>

#include "grid/gridedit.h"
#include "grid/gridlayout.h"
#include "msgids.h"
#include "report.h"

namespace {

// Keeps rectangular cell selections and shows them by inverting pixels, so that a second inversion
// restores the screen. BeginMark or ExtendFromActive starts the current mark, ExtendMark stretches
// it towards the pointer and AddCurrentMark puts it in the list. The pixels last inverted for the
// current mark stay in wnd.drawn, and RedrawDifference works from them, so they must match the
// screen. Listed marks leave the clip before the current one is inverted, which keeps an overlap
// from being inverted back. NextMarkedRun only reads the list, cut to the document's extents.
const char kModule[] = "wksmark";

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
LONG Min(LONG a, LONG b) { return a < b ? a : b; }
LONG Max(LONG a, LONG b) { return a > b ? a : b; }

int TooManyMarks() { return WKS_REPORT(kModule, ZRMSG_FAILURE, kIdTooManyMarks); }

// The edge k of the layout, k clamped to the columns placed.
LONG Edge(const WksWnd &wnd, int64_t k) {
  // A view of columns 0 to 7 has 8 columns placed and edges 0 to 8. An empty view, whose last
  // column lies below its first, leaves just edge 0.
  int64_t placed = Clamp64(int64_t{wnd.lastColumn} - wnd.firstColumn + 1, 0, WKS_COLUMNS);
  return wnd.edges[Clamp64(k, 0, placed)];
}

bool Marking(const WksWnd &wnd) { return wnd.doc && (wnd.doc->flags & kGridMarking); }

void ExcludeMarks(const WksWnd &wnd, HDC dc) {
  for (LONG i = 0; i < wnd.markCount && i < kMaxMarks; ++i) {
    if (!MarkMeetsView(wnd, wnd.marks[i])) continue;
    RECT r = MarkToPixels(wnd, wnd.marks[i]);
    if (r.right >= r.left) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

// Provokes a mouse move where the mouse is, when none waits, so that a
// mark keeps growing while the mouse rests outside the window.
void ProvokeMouseMove(const WksWnd &wnd) {
  if (wnd.grid == nullptr || (wnd.doc && (wnd.doc->flags & kGridKeyMark))) return;
  MSG msg;
  if (PeekMessage(&msg, wnd.grid, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) return;
  POINT p;
  if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
}

// Runs `draw` with the grid's DC (or the one given), its clip restored after.
template <typename F>
void WithDc(const WksWnd &wnd, HDC dc, F draw) {
  HDC own = dc || wnd.grid == nullptr ? nullptr : GetDC(wnd.grid);
  HDC target = dc ? dc : own;
  if (target == nullptr) return;
  // Without this, the clip exclusions made by `draw` would stay in a caller's DC and cut into its
  // later painting.
  int saved = SaveDC(target);
  draw(target);
  if (saved) RestoreDC(target, saved);
  if (own) ReleaseDC(wnd.grid, own);
}

void Normalise(CellRect &r) {
  if (r.firstColumn > r.lastColumn) {
    LONG t = r.firstColumn;
    r.firstColumn = r.lastColumn;
    r.lastColumn = t;
  }
  if (r.firstRow > r.lastRow) {
    LONG t = r.firstRow;
    r.firstRow = r.lastRow;
    r.lastRow = t;
  }
}

// Inverts the difference between the drawn rectangle and the current
// mark's new pixels, and remembers the new ones.
void RedrawDifference(WksWnd &wnd) {
  RECT old = wnd.drawn;
  RECT now = MarkToPixels(wnd, wnd.currentMark);
  wnd.drawn = now;
  WithDc(wnd, nullptr, [&](HDC dc) {
    ExcludeMarks(wnd, dc);
    // Top below bottom means the old mark showed no pixels. With first row 10 and a row height and
    // header top of 19, a mark on rows 2 to 5 gives top 38 and bottom -39.
    if (old.top > old.bottom) {
      if (now.bottom >= now.top) InvertRect(dc, &now);
      return;
    }
    RECT both;
    // The overlap is already inverted and must stay so. Growing from row 0 to rows 0 and 1 changes
    // the bottom from 56 to 75, and only the strip from 56 on is inverted.
    if (IntersectRect(&both, &old, &now)) ExcludeClipRect(dc, both.left, both.top, both.right, both.bottom);
    InvertRect(dc, &old);
    InvertRect(dc, &now);
  });
}

}  // namespace

bool WholeColumnMark(const CellRect &m) { return m.firstRow == 0 && m.lastRow == WKS_LASTROW; }
bool WholeRowMark(const CellRect &m) { return m.firstColumn == 0 && m.lastColumn == kLastColumn; }

RECT MarkToPixels(const WksWnd &wnd, const CellRect &m) {
  RECT r;
  const int64_t h = wnd.rowHeight, T = wnd.headerTop;
  if (WholeColumnMark(m)) {
    r.top = wnd.headerTop;
    r.bottom = wnd.gridBottom;
  } else {
    // The products need 64 bits, since a row index near the sheet's end times the height exceeds
    // 32. With a height and header top of 19, the first visible row runs from 38 to 56.
    int64_t top = (int64_t{Max(m.firstRow, wnd.firstRow)} - wnd.firstRow + 1) * h + T;
    int64_t bottom = (int64_t{Min(m.lastRow, wnd.lastRow)} - wnd.firstRow + 2) * h + T - 1;
    r.top = static_cast<LONG>(Clamp64(top, INT32_MIN, INT32_MAX));
    r.bottom = static_cast<LONG>(Clamp64(bottom, INT32_MIN, wnd.gridBottom));
  }
  if (WholeRowMark(m)) {
    r.left = 0;
    r.right = wnd.gridRight;
  } else {
    bool firstVisible = m.firstColumn >= wnd.firstColumn && m.firstColumn <= wnd.lastColumn;
    bool lastVisible = m.lastColumn >= wnd.firstColumn && m.lastColumn <= wnd.lastColumn;
    // A side where the mark really ends is drawn one pixel further in than a side that runs on
    // outside the view. Between edges 28 and 108 a single column gives 30 to 107; if the mark
    // began left of the view, it would start at 29.
    r.left = Edge(wnd, int64_t{Max(m.firstColumn, wnd.firstColumn)} - wnd.firstColumn) + 1 + (firstVisible ? 1 : 0);
    int64_t k = int64_t{Min(m.lastColumn, wnd.lastColumn)} - wnd.firstColumn + 1;
    r.right = Edge(wnd, k < 0 ? 0 : k) - (lastVisible ? 1 : 0);
    if (r.right < wnd.edges[0] + 1) r.right = wnd.edges[0] + 1;
  }
  return r;
}

bool MarkMeetsView(const WksWnd &wnd, const CellRect &m) {
  return m.firstColumn <= wnd.lastColumn && m.firstRow <= wnd.lastRow && m.lastColumn >= wnd.firstColumn &&
         m.lastRow >= wnd.firstRow;
}

bool MarksMeet(const WksWnd &wnd, const CellRect &c) {
  for (LONG i = 0; i < wnd.markCount && i < kMaxMarks; ++i) {
    const CellRect &m = wnd.marks[i];
    if (m.lastColumn >= c.firstColumn && m.firstColumn <= c.lastColumn && m.lastRow >= c.firstRow &&
        m.firstRow <= c.lastRow)
      return true;
  }
  return false;
}

int AddCurrentMark(WksWnd &wnd) {
  if (wnd.markCount >= kMaxMarks || wnd.markCount < 0) return TooManyMarks(), 0;
  // MarkMeetsView, MarksMeet and NextMarkedRun compare first and last directly, so a listed mark
  // must have them in order.
  Normalise(wnd.currentMark);
  wnd.marks[wnd.markCount++] = wnd.currentMark;
  return 1;
}

// With several marks a run covers one row, and the next call resumes right of it. Marks on rows
// 0-1, columns 0-1 and rows 1-2, columns 1-2 give columns 0-1, then 0-2, then 1-2.
int NextMarkedRun(const WksWnd &wnd, const WksDoc &doc, CellRect *run) {
  const LONG count = wnd.markCount < kMaxMarks ? wnd.markCount : kMaxMarks;
  const LONG lastColumn = doc.lastColumn, lastRow = doc.lastRow;
  if (count <= 0 || lastColumn < 0 || lastRow < 0) return 0;
  // A single mark comes back as one rectangle of possibly many rows, so a caller must walk the
  // run's rows too.
  if (count == 1) {
    const CellRect &m = wnd.marks[0];
    if (run->firstRow != -1 || lastColumn < m.firstColumn || lastRow < m.firstRow) return 0;
    *run = {m.firstColumn, m.firstRow, Min(m.lastColumn, lastColumn), Min(m.lastRow, lastRow)};
    return 1;
  }
  int64_t row = run->firstRow, from = run->firstRow == -1 ? 0 : int64_t{run->lastColumn} + 1;
  if (from > lastColumn) {
    ++row;
    from = 0;
  }
  while (row <= lastRow) {
    const CellRect *best = nullptr;
    for (LONG i = 0; i < count; ++i) {
      const CellRect &m = wnd.marks[i];
      // A mark that begins left of `from` but reaches this row was already covered by the previous
      // run, which grew over whatever overlapped it.
      if (m.firstRow > row || m.lastRow < row || m.firstColumn < from || m.firstColumn > lastColumn) continue;
      if (best == nullptr || m.firstColumn < best->firstColumn) best = &m;
    }
    if (best) {
      LONG start = best->firstColumn, end = best->lastColumn;
      // One pass is not enough, as a longer run can reach a mark earlier in the list. With columns
      // 3-5, 0-2 and 2-3 the first pass extends the end from 2 to 3, the second to 5.
      for (bool grew = true; grew && end < lastColumn;) {
        grew = false;
        for (LONG i = 0; i < count; ++i) {
          const CellRect &m = wnd.marks[i];
          if (m.firstRow <= row && m.lastRow >= row && m.firstColumn <= end && m.lastColumn > end) {
            end = m.lastColumn;
            grew = true;
          }
        }
      }
      *run = {start, static_cast<LONG>(row), Min(end, lastColumn), static_cast<LONG>(row)};
      return 1;
    }
    // The next row that a mark covers: the walk need not visit the rows between.
    int64_t next = INT64_MAX;
    for (LONG i = 0; i < count; ++i) {
      const CellRect &m = wnd.marks[i];
      if (m.lastRow <= row) continue;
      int64_t r = m.firstRow > row ? m.firstRow : row + 1;
      if (r < next) next = r;
    }
    if (next == INT64_MAX) return 0;
    row = next;
    from = 0;
  }
  return 0;
}

void DrawMarks(WksWnd &wnd, HDC dc) {
  WithDc(wnd, dc, [&](HDC target) {
    for (LONG i = 0; i < wnd.markCount && i < kMaxMarks; ++i) {
      if (!MarkMeetsView(wnd, wnd.marks[i])) continue;
      RECT r = MarkToPixels(wnd, wnd.marks[i]);
      if (r.right < r.left) continue;
      InvertRect(target, &r);
      // Taking the mark out of the clip keeps a later mark that overlaps it from inverting the
      // shared pixels back.
      ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
    }
    if (Marking(wnd) && MarkMeetsView(wnd, wnd.currentMark)) {
      wnd.drawn = MarkToPixels(wnd, wnd.currentMark);
      InvertRect(target, &wnd.drawn);
    }
  });
}

int BeginMark(WksWnd &wnd, LONG column, LONG row) {
  if (wnd.markCount >= kMaxMarks) return TooManyMarks(), 0;
  if (column < 0 && row < 0)
    wnd.currentMark = {0, 0, kLastColumn, WKS_LASTROW};
  else if (column < 0)
    wnd.currentMark = {0, row, kLastColumn, row};
  else if (row < 0)
    wnd.currentMark = {column, 0, column, WKS_LASTROW};
  else
    wnd.currentMark = {column, row, column, row};
  ProvokeMouseMove(wnd);
  wnd.drawn = MarkToPixels(wnd, wnd.currentMark);
  WithDc(wnd, nullptr, [&](HDC dc) {
    ExcludeMarks(wnd, dc);
    if (wnd.drawn.bottom >= wnd.drawn.top) InvertRect(dc, &wnd.drawn);
  });
  ProvokeMouseMove(wnd);
  return 1;
}

void ExtendMark(WksWnd &wnd, LONG row, LONG column) {
  CellRect &m = wnd.currentMark;
  // An anchor of -1 leaves that axis alone, so a whole column keeps its rows while its columns
  // stretch.
  if (wnd.anchorRow != -1) {
    LONG to = row;
    bool scrolled = false;
    if (row < wnd.firstRow) {
      // The limit is taken before the scroll, so a call grows the mark no further than the view it
      // started with; the provoked mouse move brings the next step.
      to = wnd.firstRow;
      SendMessage(wnd.window, WM_VSCROLL, SB_LINEUP, 0);
      scrolled = true;
    } else if (row > wnd.lastRow) {
      to = wnd.lastRow;
      SendMessage(wnd.window, WM_VSCROLL, SB_LINEDOWN, 0);
      scrolled = true;
    }
    m.firstRow = Min(wnd.anchorRow, to);
    m.lastRow = Max(wnd.anchorRow, to);
    if (scrolled) ProvokeMouseMove(wnd);
    RedrawDifference(wnd);
  }
  if (wnd.anchorColumn != -1) {
    LONG to = column;
    bool scrolled = false;
    if (column < wnd.firstColumn) {
      to = wnd.firstColumn;
      SendMessage(wnd.window, WM_HSCROLL, SB_LINEUP, 0);
      scrolled = true;
    } else if (column > wnd.lastColumn) {
      to = wnd.lastColumn;
      SendMessage(wnd.window, WM_HSCROLL, SB_LINEDOWN, 0);
      scrolled = true;
    }
    m.firstColumn = Min(wnd.anchorColumn, to);
    m.lastColumn = Max(wnd.anchorColumn, to);
    if (scrolled) ProvokeMouseMove(wnd);
    RedrawDifference(wnd);
  }
}

int ExtendFromActive(WksWnd &wnd) {
  WksDoc *doc = wnd.doc;
  if (doc == nullptr) return 0;
  // A full list is no obstacle while a mark is being made or when the last one can be taken back.
  if (wnd.markCount >= kMaxMarks && !(doc->flags & (kGridMarking | kGridJustMarked))) return TooManyMarks(), 0;
  if (wnd.pointerRow < 0) wnd.pointerRow = 0;
  if (wnd.pointerColumn < 0) wnd.pointerColumn = 0;
  if (!(doc->flags & kGridMarking)) {
    if (wnd.markCount == 0 || !(doc->flags & kGridJustMarked)) {
      if (!BeginMark(wnd, wnd.activeColumn, wnd.activeRow)) return 0;
      CommitEdit();
      wnd.anchorColumn = wnd.activeColumn;
      wnd.anchorRow = wnd.activeRow;
    } else {
      // The mark leaves the list so that ExcludeMarks no longer shields its pixels. They are
      // already inverted, so `drawn` is set without drawing, and the anchors stay as they were.
      wnd.currentMark = wnd.marks[--wnd.markCount];
      wnd.drawn = MarkToPixels(wnd, wnd.currentMark);
      CommitEdit();
    }
    doc->flags &= static_cast<WORD>(~(kGridEditFocus | kGridCaret));
    doc->flags |= kGridMarking | kGridJustMarked;
  }
  if (doc->flags & kGridMarking) ExtendMark(wnd, wnd.pointerRow, wnd.pointerColumn);
  return 1;
}
