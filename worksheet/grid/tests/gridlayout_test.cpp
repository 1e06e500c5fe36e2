// The grid's arithmetic over a made-up layout: character width 8, row
// height 19, a 640 x 480 client, every column 9 characters wide (80 pixels)
// unless a case hides or widens some.

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>

#include "grid/gridlayout.h"

namespace {

// Checks the grid's layout, scroll planning and hit testing as plain arithmetic, with no window
// created. A Grid holds the column widths and a zeroed window record; its At method sets the first
// visible cell and runs LayoutGrid, and the tests then read the edges or hand the record to
// PlanScroll or a hit-test function. At has to run after columns are hidden and before the layout
// is used. Most tests walk a table of named cases, whose numbers follow from the sizes set here.
constexpr int kCw = 8, kH = 19;

// The record starts as zeros, so the header digit count is 0 before the first layout and the
// active column is 0 unless a test sets it.
struct Grid {
  WksColumn columns[WKS_COLUMNS];
  WksWnd wnd;

  Grid(LONG width = 640, LONG height = 480) {
    memset(columns, 0, sizeof columns);
    for (auto &c : columns) c.width = WKS_DEFAULT_WIDTH;
    memset(&wnd, 0, sizeof wnd);
    wnd.rowHeight = kH;
    wnd.headerTop = kH;
    wnd.clientWidth = width;
    wnd.clientHeight = height;
  }
  void Hide(std::initializer_list<int> list) {
    // The hidden flag is added to the width and does not replace it, so the width is still there
    // when the column is shown again.
    for (int c : list) columns[c].width |= WKS_WIDTH_HIDDEN;
  }
  void HideRange(int from, int to) {
    for (int c = from; c <= to; ++c) columns[c].width |= WKS_WIDTH_HIDDEN;
  }
  // Returns LayoutGrid's answer, which is true when the header's digit count changed.
  bool At(LONG row, LONG column) {
    wnd.firstRow = row;
    wnd.firstColumn = column;
    return LayoutGrid(wnd, columns, kCw);
  }
};

TEST(GridLayout, VisibleRangeEdgesAndBounds) {
  struct Case {
    const char *name;
    LONG width, height, firstRow, firstColumn;
    int hideFrom, hideTo;  // -1: none
    // Row r starts at 38 + 19r when the view begins at row 0, so row 23 starts at 475 and is the
    // last to show in 480 pixels. Edge 0 is digits plus one characters, less half a character: 4 *
    // 8 - 4 = 28 for 3 digits, 36 for 4. Each visible column adds 80.
    LONG lastRow, lastColumn, digits, edge0, edge1, edge2, gridRight, gridBottom;
  } cases[] = {
      // A column of width 9 takes 10 character widths; the eighth shows in part.
      {"top left", 640, 480, 0, 0, -1, -1, 23, 7, 3, 28, 108, 188, 640, 480},
      {"last row 98", 640, 480, 75, 0, -1, -1, 98, 7, 3, 28, 108, 188, 640, 480},
      {"last row 99", 640, 480, 76, 0, -1, -1, 99, 7, 4, 36, 116, 196, 640, 480},
      {"hidden column shares an edge", 640, 480, 0, 0, 1, 1, 23, 8, 3, 28, 108, 108, 640, 480},
      {"near the last row", 640, 480, 0x3FFFFFF0, 0, -1, -1, 0x3FFFFFFF, 6, 11, 92, 172, 252, 640, 341},
      {"lower than two rows", 640, 30, 0, 0, -1, -1, -1, 7, 3, 28, 108, 188, 640, 30},
      {"lower than two rows further down", 640, 30, 100, 0, -1, -1, 99, 7, 4, 36, 116, 196, 640, 30},
      {"all hidden from the first", 640, 480, 0, 250, 250, 255, 23, 255, 3, 28, 28, 28, 28, 480},
      {"end of the sheet", 640, 480, 0, 252, -1, -1, 23, 255, 3, 28, 108, 188, 348, 480},
      {"narrow client", 20, 480, 0, 0, -1, -1, 23, -1, 3, 28, 0, 0, 20, 480},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(c.width, c.height);
    if (c.hideFrom >= 0) g.HideRange(c.hideFrom, c.hideTo);
    EXPECT_TRUE(g.At(c.firstRow, c.firstColumn));  // the digits start at 0, so they change
    EXPECT_EQ(g.wnd.lastRow, c.lastRow);
    EXPECT_EQ(g.wnd.lastColumn, c.lastColumn);
    EXPECT_EQ(g.wnd.headerDigits, c.digits);
    EXPECT_EQ(g.wnd.edges[0], c.edge0);
    // With no column placed, as in the narrow client, only edge 0 has a meaning to check.
    if (c.lastColumn >= c.firstColumn) {
      EXPECT_EQ(g.wnd.edges[1], c.edge1);
      EXPECT_EQ(g.wnd.edges[2], c.edge2);
    }
    EXPECT_EQ(g.wnd.gridRight, c.gridRight);
    EXPECT_EQ(g.wnd.gridBottom, c.gridBottom);
    EXPECT_EQ(g.wnd.charStarts[0], c.digits + 1);
  }
}

TEST(GridLayout, DigitsChangeOnlyAcrossAThreshold) {
  Grid g;
  EXPECT_TRUE(g.At(0, 0));
  EXPECT_FALSE(g.At(75, 0));  // last row 98: still 3 digits
  EXPECT_TRUE(g.At(76, 0));   // 99: 4 digits, the whole window is repainted
  EXPECT_FALSE(g.At(100, 3));
  // The count is one more than the digits of the row index plus one: index 98 counts as 99 and
  // gives 3, index 99 as 100 and gives 4.
  const LONG thresholds[][2] = {{98, 3},        {99, 4},         {998, 4},        {999, 5},        {99999998, 9},
                                {99999999, 10}, {999999998, 10}, {999999999, 11}, {0x3FFFFFFF, 11}};
  for (auto &t : thresholds) EXPECT_EQ(HeaderDigits(t[0]), t[1]) << t[0];
}

TEST(GridLayout, CharacterWidthAndRowHeightAreAtLeastOne) {
  // The metrics are shared with other tests, so they are put back at the end; a failed EXPECT does
  // not return early and cannot skip that.
  SharedMetrics saved = gWks.metrics;
  memset(&gWks.metrics, 0, sizeof gWks.metrics);
  gWks.metrics.text.tmHeight = -10;
  EXPECT_EQ(GridCharWidth(), 1);
  EXPECT_EQ(GridRowHeight(), 1);
  Grid g;
  g.wnd.rowHeight = 0;
  g.wnd.firstRow = 5;
  LayoutGrid(g.wnd, g.columns, 0);  // no division by zero
  EXPECT_EQ(g.wnd.edges[0], 5);     // last row 465: 4 digits, 5 characters of width 1
  gWks.metrics = saved;
}

TEST(GridScrollBars, RangesAndThumbs) {
  struct Case {
    const char *name;
    LONG docLastRow, docLastColumn, firstRow, firstColumn;
    // The vertical maximum is the document's last row, but at least 19. Above 1,000 the thumb
    // moves on a scale of 1,000, so row 2500 of 5000 stands at 500; up to there it is the row
    // itself, held to the maximum, so row 600 of 500 gives 500. Row 5,000,000 times 1,000 no
    // longer fits 32 bits, which the last case covers.
    LONG vMax, vShown, vPos, hMax, hPos;
  } cases[] = {
      {"empty", WKS_EMPTY_LAST, WKS_EMPTY_LAST, 0, 0, 19, 19, 0, 19, 0},
      {"small", 10, 3, 5, 2, 19, 19, 5, 19, 2},
      {"half of 5,000", 5000, 30, 2500, 5, 5000, 1000, 500, 30, 5},
      {"500 rows", 500, 3, 300, 0, 500, 500, 300, 19, 0},
      {"beyond 500 rows", 500, 3, 600, 0, 500, 500, 500, 19, 0},
      {"exactly 1,000", 1000, 3, 500, 0, 1000, 1000, 500, 19, 0},
      {"999", 999, 3, 998, 0, 999, 999, 998, 19, 0},
      {"a billion rows", WKS_LASTROW, 255, 0x3FFFFFF0, 255, WKS_LASTROW, 1000, 999, 255, 255},
      {"above 2,147,483", 10000000, 3, 5000000, 0, 10000000, 1000, 500, 19, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    WksDoc doc;
    memset(&doc, 0, sizeof doc);
    doc.lastRow = c.docLastRow;
    doc.lastColumn = c.docLastColumn;
    g.At(c.firstRow, c.firstColumn);
    ScrollBarValues v = ComputeScrollBars(g.wnd, doc);
    EXPECT_EQ(v.verticalMax, c.vMax);
    EXPECT_EQ(v.verticalShown, c.vShown);
    EXPECT_EQ(v.verticalPos, c.vPos);
    EXPECT_EQ(v.horizontalMax, c.hMax);
    EXPECT_EQ(v.horizontalPos, c.hPos);
  }
}

// A negative shift moves the content up or left, a positive one down or right. It is in pixels and
// 64 bits wide, since a jump across the whole sheet is about a billion rows of 19 pixels.
struct ScrollCase {
  const char *name;
  int bar, code;
  LONG value, firstRow, firstColumn;
  LONG target;
  int64_t shift;
  RECT area;
  bool repaint;
};

// Plans each case on a fresh grid, so no case sees another's scrolling. `prepare` runs before the
// layout because hidden columns change the edges. The tables may hold only codes that PlanScroll
// handles.
void RunScrollCases(const ScrollCase *cases, size_t count, LONG docLastRow, void (*prepare)(Grid &) = nullptr) {
  for (size_t i = 0; i < count; ++i) {
    const ScrollCase &c = cases[i];
    SCOPED_TRACE(c.name);
    Grid g;
    if (prepare) prepare(g);
    g.At(c.firstRow, c.firstColumn);
    // Left unset on purpose of the check below: PlanScroll has to fill it with the layout after
    // the scroll.
    WksWnd after;
    ScrollPlan plan = PlanScroll(g.wnd, g.columns, docLastRow, c.bar, c.code, c.value, false, kCw, &after);
    EXPECT_TRUE(plan.handled);
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.shift, c.shift);
    EXPECT_EQ(plan.area.left, c.area.left);
    EXPECT_EQ(plan.area.top, c.area.top);
    EXPECT_EQ(plan.area.right, c.area.right);
    EXPECT_EQ(plan.area.bottom, c.area.bottom);
    EXPECT_EQ(plan.repaint, c.repaint);
    if (c.bar == kBarVertical)
      EXPECT_EQ(after.firstRow, c.target);
    else
      EXPECT_EQ(after.firstColumn, c.target);
  }
}

TEST(GridScroll, VerticalTargetsShiftsAndAreas) {
  // The area starts below the header row, at 2 * 19 = 38, and its right and bottom lie one past
  // the client. Scrolling up takes in one more row at the bottom, 481 + 19 = 500. A page down
  // moves 23 rows or 437 pixels, which still leaves something to move; two pages, 874, exceed the
  // area and ask for a repaint.
  const RECT down = {0, 38, 641, 481}, up = {0, 38, 641, 500};
  const ScrollCase cases[] = {
      {"line down", kBarVertical, kScrollLineDown, 1, 0, 0, 1, -19, down, false},
      {"line down by 3", kBarVertical, kScrollLineDown, 3, 0, 0, 3, -57, down, false},
      {"line up at the top", kBarVertical, kScrollLineUp, 1, 0, 0, 0, 0, down, false},
      {"line up by 3", kBarVertical, kScrollLineUp, 3, 10, 0, 7, 57, up, false},
      {"page down: the partly shown row on top", kBarVertical, kScrollPageDown, 1, 0, 0, 23, -437, down, false},
      {"page down twice", kBarVertical, kScrollPageDown, 2, 0, 0, 46, -874, down, true},
      {"page down at the end",
       kBarVertical,
       kScrollPageDown,
       1,
       0x3FFFFFF0,
       0,
       0x3FFFFFFF,
       -15 * 19,
       {0, 38, 641, 342},
       false},
      {"page down taken very often", kBarVertical, kScrollPageDown, 0x7FFFFFFF, 0, 0, 0x3FFFFFFF,
       -int64_t{0x3FFFFFFF} * 19, down, true},
      {"page up by the rows that fit", kBarVertical, kScrollPageUp, 1, 100, 0, 77, 23 * 19, up, false},
      {"page up twice", kBarVertical, kScrollPageUp, 2, 100, 0, 54, 46 * 19, up, true},
      {"page up near the top", kBarVertical, kScrollPageUp, 1, 10, 0, 0, 190, up, false},
      {"thumb scaled", kBarVertical, kScrollThumbPosition, 250, 0, 0, 1250, -1250 * 19, down, true},
      {"thumb track scaled", kBarVertical, kScrollThumbTrack, 1000, 0, 0, 5000, -5000 * 19, down, true},
      {"given target", kBarVertical, kScrollTo, 0x7FFFFFFF, 0, 0, 0x3FFFFFFF, -int64_t{0x3FFFFFFF} * 19, down, true},
      {"given target below 0", kBarVertical, kScrollTo, -5, 3, 0, 0, 57, up, false},
  };
  RunScrollCases(cases, sizeof cases / sizeof cases[0], 5000);
}

TEST(GridScroll, ThumbIsScaledOnlyAboveAThousandRows) {
  Grid g;
  g.At(0, 0);
  WksWnd after;
  // With a last row of 1000 the thumb position is the row itself. From 1001 on it counts
  // thousandths, so 1000 means 1000 * 1001 / 1000 = 1001, the last row.
  EXPECT_EQ(PlanScroll(g.wnd, g.columns, 1000, kBarVertical, kScrollThumbPosition, 250, false, kCw, &after).target,
            250);
  EXPECT_EQ(PlanScroll(g.wnd, g.columns, 1001, kBarVertical, kScrollThumbPosition, 1000, false, kCw, &after).target,
            1001);
  EXPECT_EQ(
      PlanScroll(g.wnd, g.columns, WKS_LASTROW, kBarVertical, kScrollThumbPosition, 1000, false, kCw, &after).target,
      WKS_LASTROW);
}

TEST(GridScroll, UnknownCodesDoNothing) {
  Grid g;
  g.At(10, 3);
  WksWnd after;
  // An unhandled code reports target 0 although the view stays at row 10, so `handled` has to be
  // looked at before the target is used.
  for (int code : {-1, 6, 7, 8, 0xFFFE}) {
    ScrollPlan plan = PlanScroll(g.wnd, g.columns, 100, kBarVertical, code, 5, false, kCw, &after);
    EXPECT_FALSE(plan.handled) << code;
    EXPECT_EQ(plan.target, 0);
    EXPECT_EQ(after.firstRow, 10);
  }
}

TEST(GridScroll, HorizontalTargetsShiftsAndAreas) {
  // Horizontal scrolling moves the header row too, so the area starts at 19, and right of edge 0
  // at 29. Its width of 612 is also the largest shift: the jump from column 0 to 255 reports -612,
  // not 255 times 80.
  const RECT area = {29, 19, 641, 481};
  const ScrollCase cases[] = {
      {"right by one", kBarHorizontal, kScrollLineDown, 1, 0, 0, 1, -80, area, false},
      {"left at column A", kBarHorizontal, kScrollLineUp, 1, 0, 0, 0, 0, area, false},
      {"left by one", kBarHorizontal, kScrollLineUp, 1, 0, 5, 4, 80, area, false},
      {"page right: the part-shown column first", kBarHorizontal, kScrollPageDown, 1, 0, 0, 7, -560, area, false},
      {"page left", kBarHorizontal, kScrollPageUp, 1, 0, 20, 13, 560, area, false},
      {"page left near A", kBarHorizontal, kScrollPageUp, 1, 0, 3, 0, 240, area, false},
      {"capped at IV", kBarHorizontal, kScrollTo, 300, 0, 0, 255, -612, area, true},
      {"thumb", kBarHorizontal, kScrollThumbTrack, 2, 0, 0, 2, -160, area, false},
      {"page right at the end", kBarHorizontal, kScrollPageDown, 1, 0, 252, 255, -240, {29, 19, 349, 481}, false},
  };
  RunScrollCases(cases, sizeof cases / sizeof cases[0], 100);
}

TEST(GridScroll, HiddenColumns) {
  // Hidden columns count as steps but add no pixels. Going from column 5 to 3 shifts by 0, and
  // paging from 10 to 1 passes nine columns, two of them hidden, for 7 * 80 = 560.
  const RECT area = {29, 19, 641, 481};
  // Columns D and E (3 and 4) hidden.
  const ScrollCase cases[] = {
      {"left onto a hidden run", kBarHorizontal, kScrollLineUp, 1, 0, 5, 3, 0, area, false},
      {"left past it", kBarHorizontal, kScrollLineUp, 1, 0, 3, 2, 80, area, false},
      {"right from a hidden first column", kBarHorizontal, kScrollLineDown, 1, 0, 3, 5, 0, area, false},
      {"right by two from it", kBarHorizontal, kScrollLineDown, 3, 0, 3, 6, -80, area, false},
      {"right into the run", kBarHorizontal, kScrollTo, 4, 0, 2, 3, -80, area, false},
      {"page left over the run", kBarHorizontal, kScrollPageUp, 1, 0, 10, 1, 560, area, false},
      {"page right over the run", kBarHorizontal, kScrollPageDown, 1, 0, 0, 9, -560, area, false},
  };
  RunScrollCases(cases, sizeof cases / sizeof cases[0], 100, [](Grid &g) { g.Hide({3, 4}); });
}

TEST(GridScroll, LineRightFitsTheCursorColumn) {
  struct Case {
    // Seven whole columns fit, as 28 + 7 * 80 = 588 is within 640 and an eighth would end at 668.
    // Cursor column 9 therefore needs first column 3.
    LONG first, cursor, target;
  } cases[] = {
      {0, 9, 3},        // J whole at the right
      {0, 7, 1},        // the part-shown column
      {250, 255, 251},  // at IV: one on
  };
  for (const Case &c : cases) {
    Grid g;
    g.At(0, c.first);
    g.wnd.cursorColumn = c.cursor;
    g.wnd.activeColumn = c.cursor;
    WksWnd after;
    ScrollPlan plan = PlanScroll(g.wnd, g.columns, 10, kBarHorizontal, kScrollLineDown, 1, true, kCw, &after);
    EXPECT_EQ(plan.target, c.target) << c.cursor;
    // After it, the cursor column ends inside the client (or is the first).
    LONG k = c.cursor - after.firstColumn;
    EXPECT_TRUE(after.edges[k + 1] <= after.clientWidth || k == 0) << c.cursor;
  }
}

TEST(GridHit, CellsUnderPixels) {
  // Outside the grid the outputs are still set, to one past the last column or row shown. Pixel
  // 481 would fall in the partly shown row 23 by its height, yet the answer is 24.
  struct Case {
    int x, y;
    LONG column, row;
    bool inside;
  } cases[] = {
      {10, 5, -1, -1, false},                           // the band
      {10, 25, -1, -1, true},                           // header corner: in the grid, header column and row
      {28, 40, -1, 0, true},                            // on edge 0: the header column
      {29, 40, 0, 0, true},     {108, 40, 0, 0, true},  // a column's right edge is its own
      {109, 57, 1, 1, true},    {639, 479, 7, 23, true}, {640, 479, 7, 23, false},  // the grid's right end
      {641, 10, 8, -1, false},                                                      // beyond the grid
      {100, 481, 0, 24, false},                                                     // below it
      {-3, -3, -1, -1, false},
  };
  Grid g;
  g.At(0, 0);
  for (const Case &c : cases) {
    // No case expects 99, so an output that was left unwritten shows up.
    LONG column = 99, row = 99;
    EXPECT_EQ(GridHitTest(g.wnd, c.x, c.y, &column, &row), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST(GridHit, NearTheLastRowAndColumn) {
  Grid g;
  g.At(0x3FFFFFF0, 252);  // IV ends at 412, the last row at 341
  LONG column, row;
  EXPECT_TRUE(GridHitTest(g.wnd, 347, 340, &column, &row));
  EXPECT_EQ(column, 255);
  EXPECT_EQ(row, 0x3FFFFFFF);
  EXPECT_TRUE(GridHitTest(g.wnd, 10, 40, &column, &row));
  EXPECT_EQ(column, -1);  // the header column, whatever column the view starts at
  EXPECT_FALSE(GridHitTest(g.wnd, 450, 400, &column, &row));
  EXPECT_EQ(column, 256);
  EXPECT_EQ(row, 0x40000000);
}

TEST(GridHit, HiddenColumnsShareEdges) {
  Grid g;
  g.Hide({1});
  g.At(0, 0);
  LONG column, row;
  // Column 0 ends at pixel 108 and hidden column 1 has no pixels of its own, so 109 already
  // belongs to column 2.
  GridHitTest(g.wnd, 108, 40, &column, &row);
  EXPECT_EQ(column, 0);
  GridHitTest(g.wnd, 109, 40, &column, &row);
  EXPECT_EQ(column, 2);
}

TEST(GridHit, ColumnEdges) {
  struct Case {
    // Edge k is the right side of the k-th column from the left of the view, and 0 means no edge
    // was hit. Around 108 the pixels 103 to 113 count, while 102 and 114 do not.
    int x, y, edge;
  } cases[] = {
      {108, 25, 1}, {103, 25, 1}, {102, 25, 0}, {113, 25, 1}, {114, 25, 0},  // within 6 pixels
      {108, 18, 0}, {108, 38, 0},                                            // only in the header row
      {28, 25, 0},                                                           // edge 0 is no column's
      {188, 30, 2}, {639, 25, 0}, {-1, 25, 0},  {640, 25, 0},
  };
  Grid g;
  g.At(0, 0);
  for (const Case &c : cases) EXPECT_EQ(GridHitColumnEdge(g.wnd, c.x, c.y), c.edge) << c.x << "," << c.y;

  // B and C hidden: edges 1, 2 and 3 share x = 108. Left of it the first,
  // at or right of it the last, which shows C again when dragged.
  Grid h;
  h.Hide({1, 2});
  h.At(0, 0);
  ASSERT_EQ(h.wnd.edges[1], 108);
  ASSERT_EQ(h.wnd.edges[3], 108);
  EXPECT_EQ(GridHitColumnEdge(h.wnd, 107, 25), 1);
  EXPECT_EQ(GridHitColumnEdge(h.wnd, 103, 25), 1);
  EXPECT_EQ(GridHitColumnEdge(h.wnd, 108, 25), 3);
  EXPECT_EQ(GridHitColumnEdge(h.wnd, 113, 25), 3);
}

TEST(GridHit, NextVisibleColumn) {
  struct Case {
    const char *name;
    int hideFrom, hideTo;
    LONG column;
    int direction;
    // Direction 1 searches right and -1 left, while 0 searches away from the active column: hidden
    // column 5 gives 4 when column 10 is active and 6 when column 2 is. A search that runs off the
    // sheet turns round, so 252 in the hidden run 250 to 255 gives 249.
    LONG active, answer;
  } cases[] = {
      {"visible", 5, 5, 4, 1, 0, 4},
      {"capped", 250, 254, 300, 1, 0, 255},
      {"hidden, right", 5, 5, 5, 1, 10, 6},
      {"hidden, left of the active", 5, 5, 5, 0, 10, 4},
      {"hidden, right of the active", 5, 5, 5, 0, 2, 6},
      {"hidden run, left", 4, 5, 5, -1, 10, 3},
      {"run to the end", 250, 255, 252, 1, 0, 249},
      {"run to A, going left", 0, 5, 5, 0, 10, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    g.HideRange(c.hideFrom, c.hideTo);
    EXPECT_EQ(NextVisibleColumn(g.columns, c.column, c.direction, c.active), c.answer);
  }
}

TEST(GridHit, EveryColumnButAHiddenUnhidesTheOneAsked) {
  Grid g;
  g.HideRange(1, 255);
  // Column 0 is visible here but is not the answer. The column asked for loses its hidden flag and
  // is returned itself, so this call can change the column table.
  EXPECT_EQ(NextVisibleColumn(g.columns, 255, 1, 0), 255);
  EXPECT_FALSE(ColumnHidden(g.columns[255]));
  EXPECT_EQ(g.columns[255].width, WKS_DEFAULT_WIDTH);  // the width it had
  EXPECT_TRUE(ColumnHidden(g.columns[254]));
  Grid all;
  all.HideRange(0, 255);
  EXPECT_EQ(NextVisibleColumn(all.columns, 17, 0, 3), 17);
  EXPECT_FALSE(ColumnHidden(all.columns[17]));
}

}  // namespace
