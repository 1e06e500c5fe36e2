// Marks over a made-up layout (character width 8, row height 19, a
// 640 x 480 client, columns of 80 pixels): their pixels, the walk over
// their union, inversion parity, and the limit of 20.

#include <string.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "grid/gridlayout.h"
#include "grid/marks.h"
#include "tests/unit.h"

namespace {

// Checks how marks, rectangles of cells given by inclusive column and row corners, become pixels,
// runs of cells and inverted areas. The fixture fills in a window record by hand and lays it out
// without creating a window, so the expected pixels follow from fixed sizes. Tests put marks
// straight into that record or let the marking functions add them, then call the function under
// test. Whatever changes the first row or column must go through View, because the pixel results
// depend on the layout computed there.
constexpr LONG kLast = WKS_LASTROW;

class Marks : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    // Clearing the record leaves no marks and no current mark. The document and sizes are filled
    // in before View, which reads doc->columns and computes the layout.
    memset(&wnd, 0, sizeof wnd);
    wnd.doc = doc;
    wnd.rowHeight = 19;
    wnd.headerTop = 19;
    wnd.clientWidth = 640;
    wnd.clientHeight = 480;
    View(0, 0);
  }
  void View(LONG row, LONG column) {
    wnd.firstRow = row;
    wnd.firstColumn = column;
    LayoutGrid(wnd, doc->columns, 8);
  }
  // Replaces the whole list without normalising or counting against the limit, so callers pass
  // ordered corners and no more marks than wnd.marks holds.
  void SetMarks(std::initializer_list<CellRect> marks) {
    wnd.markCount = 0;
    for (const CellRect &m : marks) wnd.marks[wnd.markCount++] = m;
  }
  // Collects the walk over the union as (first column, first row, last column, last row). The
  // extents are changed in a copy, so the fixture's document keeps its own.
  std::vector<std::tuple<LONG, LONG, LONG, LONG>> Runs(LONG lastColumn, LONG lastRow) {
    WksDoc extents = *doc;
    extents.lastColumn = lastColumn;
    extents.lastRow = lastRow;
    std::vector<std::tuple<LONG, LONG, LONG, LONG>> out;
    // Row -1 stands before the first row. Each call reads the previous run from here and
    // overwrites it with the next.
    CellRect run = {0, -1, 0, -1};
    // The cap of 1000 ends the test with a wrong list instead of hanging if the walk ever stopped
    // advancing.
    while (NextMarkedRun(wnd, extents, &run) && out.size() < 1000)
      out.emplace_back(run.firstColumn, run.firstRow, run.lastColumn, run.lastRow);
    return out;
  }
  WksWnd wnd;
};

TEST_F(Marks, PixelsInTheLayout) {
  // Columns start at 28 here, so A1 spans 28 + 2 = 30 to 28 + 80 - 1 = 107, and row 1 spans 38 to
  // 38 + 19 - 1 = 56. Near the last row the wider row numbers push that start to 92, hence 94 to
  // 171.
  struct Case {
    const char *name;
    LONG viewRow, viewColumn;
    CellRect mark;
    RECT pixels;
  } cases[] = {
      {"one cell", 0, 0, {0, 0, 0, 0}, {30, 38, 107, 56}},
      {"a block", 0, 0, {1, 1, 2, 2}, {110, 57, 267, 94}},
      {"whole column: with the header row", 0, 0, {1, 0, 1, kLast}, {110, 19, 187, 480}},
      {"whole row: with the header column", 0, 0, {0, 1, 255, 1}, {0, 57, 640, 75}},
      {"whole sheet", 0, 0, {0, 0, 255, kLast}, {0, 19, 640, 480}},
      {"clipped at both ends", 10, 5, {0, 0, 100, 100}, {29, 38, 668, 480}},
      {"left of the view: no width", 0, 5, {0, 0, 1, 0}, {29, 38, 29, 56}},
      {"first column visible, last not", 0, 0, {6, 3, 20, 3}, {510, 95, 668, 113}},
      {"near the last row: 11 digits", kLast - 3, 0, {0, kLast, 0, kLast}, {94, 95, 171, 113}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    View(c.viewRow, c.viewColumn);
    RECT r = MarkToPixels(wnd, c.mark);
    EXPECT_EQ(r.left, c.pixels.left);
    EXPECT_EQ(r.top, c.pixels.top);
    EXPECT_EQ(r.right, c.pixels.right);
    EXPECT_EQ(r.bottom, c.pixels.bottom);
  }
}

TEST_F(Marks, MarksMeetARectangle) {
  // The cases sit on the borders: C3 alone is shared by the first rectangle, while columns 3 and 6
  // and row 3 lie just outside a mark. Both corners therefore count as inside.
  SetMarks({{0, 0, 2, 2}, {5, 10, 5, kLast}});
  struct Case {
    CellRect cells;
    bool meets;
  } cases[] = {
      {{2, 2, 3, 3}, true},    {{3, 0, 4, 9}, false}, {{5, 99999, 5, 99999}, true},
      {{6, 10, 9, 20}, false}, {{0, 3, 4, 9}, false}, {{0, 0, 255, kLast}, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MarksMeet(wnd, c.cells), c.meets) << c.cells.firstColumn << "," << c.cells.firstRow;
  wnd.markCount = 0;
  EXPECT_FALSE(MarksMeet(wnd, {0, 0, 255, kLast}));
}

TEST_F(Marks, RunsOverTheUnion) {
  using Run = std::tuple<LONG, LONG, LONG, LONG>;
  using Runs_ = std::vector<Run>;
  // Row 0 has only the first mark, rows 1 and 2 join both into columns 0 to 3, and row 3 has only
  // the second. Rows 1 and 2 stay separate runs although their columns agree.
  SetMarks({{0, 0, 2, 2}, {1, 1, 3, 3}});
  EXPECT_EQ(Runs(3, 3), (Runs_{{0, 0, 2, 0}, {0, 1, 3, 1}, {0, 2, 3, 2}, {1, 3, 3, 3}}));
  SetMarks({{0, 0, 1, 0}, {2, 0, 3, 0}});
  EXPECT_EQ(Runs(3, 3), (Runs_{{0, 0, 1, 0}, {2, 0, 3, 0}}));  // touching marks stay apart
  SetMarks({{0, 10, 3, 12}});
  EXPECT_EQ(Runs(3, 5), Runs_{});  // beyond the last row
  SetMarks({{0, 0, 25, 99}});
  EXPECT_EQ(Runs(3, 5), (Runs_{{0, 0, 3, 5}}));  // one mark, cut to the document
  EXPECT_EQ(Runs(-1, -1), Runs_{});              // an empty document
  SetMarks({{0, 0, 0, 0}, {5, 0, 6, 0}});
  EXPECT_EQ(Runs(3, 3), (Runs_{{0, 0, 0, 0}}));  // columns beyond the document
  // On row 0 the overlapping marks join to columns 0 to 9, cut to 6. Row 1 keeps only column 1 of
  // the third mark.
  SetMarks({{0, 0, 4, 0}, {2, 0, 9, 0}, {1, 0, 1, 1}});
  EXPECT_EQ(Runs(6, 3), (Runs_{{0, 0, 6, 0}, {1, 1, 1, 1}}));
  wnd.markCount = 0;
  EXPECT_EQ(Runs(3, 3), Runs_{});
}

TEST_F(Marks, RunsPassOverEmptyRowsAtOnce) {
  // A walk that tried each row between these marks would take a billion steps to find the second
  // run.
  SetMarks({{0, 0, 0, 0}, {0, 1000000000, 2, 1000000000}});
  using Runs_ = std::vector<std::tuple<LONG, LONG, LONG, LONG>>;
  EXPECT_EQ(Runs(255, kLast), (Runs_{{0, 0, 0, 0}, {0, 1000000000, 2, 1000000000}}));
  SetMarks({{0, 0, 255, kLast}, {3, 3, 3, 3}});
  CellRect run = {0, -1, 0, -1};
  WksDoc extents = *doc;
  extents.lastColumn = 255;
  extents.lastRow = kLast;
  ASSERT_EQ(NextMarkedRun(wnd, extents, &run), 1);
  EXPECT_EQ(run.lastColumn, 255);
  // Places the walk on the last row directly, since getting there run by run would take far too
  // long.
  run = {0, kLast, 255, kLast};
  EXPECT_EQ(NextMarkedRun(wnd, extents, &run), 0);  // the last row ends the walk
}

// Each marked cell within the extents is visited exactly once.
TEST_F(Marks, RunsVisitEveryMarkedCellOnce) {
  // The fixed seed gives the same 300 trials on each run, so a reported trial number can be
  // reproduced.
  std::mt19937 random(23);
  for (int trial = 0; trial < 300; ++trial) {
    int count = 1 + static_cast<int>(random() % 6);
    wnd.markCount = 0;
    for (int i = 0; i < count; ++i) {
      LONG c1 = random() % 10, c2 = random() % 10, r1 = random() % 10, r2 = random() % 10;
      wnd.marks[wnd.markCount++] = {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    }
    // Extents are drawn independently of the marks, so some marks are cut and others lie wholly
    // outside.
    LONG lastColumn = random() % 10, lastRow = random() % 10;
    std::set<std::pair<LONG, LONG>> expected;
    for (int i = 0; i < count; ++i) {
      const CellRect &m = wnd.marks[i];
      for (LONG r = m.firstRow; r <= std::min(m.lastRow, lastRow); ++r)
        for (LONG c = m.firstColumn; c <= std::min(m.lastColumn, lastColumn); ++c) expected.insert({r, c});
    }
    // A multiset keeps repeats: a cell visited twice makes the size exceed the expected one, which
    // the set comparison below would not notice.
    std::multiset<std::pair<LONG, LONG>> visited;
    for (auto [c1, r1, c2, r2] : Runs(lastColumn, lastRow))
      for (LONG r = r1; r <= r2; ++r)
        for (LONG c = c1; c <= c2; ++c) visited.insert({r, c});
    ASSERT_EQ(visited.size(), expected.size()) << "trial " << trial;
    std::set<std::pair<LONG, LONG>> distinct(visited.begin(), visited.end());
    EXPECT_EQ(distinct, expected) << "trial " << trial;
  }
}

TEST_F(Marks, OverlapsAreInvertedOnceAndTwiceRestores) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Made compatible with the display, because a new memory DC holds a monochrome bitmap and would
  // pass that format on.
  HBITMAP bitmap = CreateCompatibleBitmap(display, 640, 480);
  DeleteDC(display);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 640, 480};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetMarks({{0, 0, 2, 2}, {1, 1, 3, 3}});
  DrawMarks(wnd, dc);
  auto at = [&](int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(40, 45), 0u);          // A1
  EXPECT_EQ(at(120, 60), 0u);         // B2, in both marks: inverted once
  EXPECT_EQ(at(300, 100), 0u);        // D4
  EXPECT_EQ(at(300, 45), 0xFFFFFFu);  // D1, in neither
  // Inverting the same area again brings back the white background, which is how marks are erased
  // without repainting.
  DrawMarks(wnd, dc);
  for (int y = 0; y < 480; y += 3)
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(at(x, y), 0xFFFFFFu) << x << "," << y;
  // The whole sheet: both header bands inverted too.
  SetMarks({{0, 0, 255, kLast}});
  DrawMarks(wnd, dc);
  EXPECT_EQ(at(5, 25), 0u);
  EXPECT_EQ(at(200, 25), 0u);
  EXPECT_EQ(at(5, 300), 0u);
  EXPECT_EQ(at(5, 10), 0xFFFFFFu);  // the band stays
  // The bitmap must leave the DC before it is deleted, as GDI does not delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(Marks, NeverMoreThanTwenty) {
  for (int i = 0; i < 20; ++i) {
    // For i = 2 the corners are column 2, row 3 and column 0, row 0, stored as columns 0 to 2 and
    // rows 0 to 3.
    wnd.currentMark = {i, 3, 0, 0};  // C3-style corners in either order are normalised
    ASSERT_EQ(AddCurrentMark(wnd), 1);
  }
  EXPECT_EQ(wnd.marks[2].firstColumn, 0);
  EXPECT_EQ(wnd.marks[2].lastColumn, 2);
  EXPECT_EQ(wnd.marks[2].firstRow, 0);
  EXPECT_EQ(wnd.marks[2].lastRow, 3);
  // Drops earlier reports so that the count of three below belongs to the three refused calls, one
  // report each.
  host.Clear();
  wnd.currentMark = {1, 1, 1, 1};
  EXPECT_EQ(AddCurrentMark(wnd), 0);
  EXPECT_EQ(BeginMark(wnd, 4, 4), 0);
  EXPECT_EQ(ExtendFromActive(wnd), 0);
  EXPECT_EQ(wnd.markCount, 20);
  ASSERT_EQ(host.Texts().size(), 3u);
  for (const auto &report : host.Texts()) {
    EXPECT_EQ(report.text, "Too many marks!");
    EXPECT_EQ(report.flags & ZRMSG_FAILURE, ZRMSG_FAILURE);
    EXPECT_EQ(report.sourceModule, "wksmark");
  }
  // Just after a mark, a Shift extension takes the last one back.
  doc->flags |= kGridJustMarked;
  wnd.activeRow = wnd.activeColumn = 0;
  wnd.anchorRow = wnd.anchorColumn = 0;
  wnd.pointerRow = 5;
  wnd.pointerColumn = 2;
  // With the list full this succeeds only by removing the last mark, 20 to 19; the extension from
  // A1 to the pointer at C6 becomes the current mark, and adding it fills the list again.
  EXPECT_EQ(ExtendFromActive(wnd), 1);
  EXPECT_EQ(wnd.markCount, 19);
  EXPECT_TRUE(doc->flags & kGridMarking);
  EXPECT_EQ(wnd.currentMark.lastRow, 5);
  EXPECT_EQ(wnd.currentMark.lastColumn, 2);
  EXPECT_EQ(AddCurrentMark(wnd), 1);
  EXPECT_EQ(wnd.markCount, 20);
}

TEST_F(Marks, BeginMarkForms) {
  // A column of -1 marks whole rows, a row of -1 whole columns, and both the whole sheet.
  struct Case {
    LONG column, row;
    CellRect mark;
  } cases[] = {
      {3, 7, {3, 7, 3, 7}},
      {-1, 7, {0, 7, 255, 7}},
      {3, -1, {3, 0, 3, kLast}},
      {-1, -1, {0, 0, 255, kLast}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(BeginMark(wnd, c.column, c.row), 1);
    EXPECT_EQ(wnd.currentMark.firstColumn, c.mark.firstColumn);
    EXPECT_EQ(wnd.currentMark.firstRow, c.mark.firstRow);
    EXPECT_EQ(wnd.currentMark.lastColumn, c.mark.lastColumn);
    EXPECT_EQ(wnd.currentMark.lastRow, c.mark.lastRow);
    RECT px = MarkToPixels(wnd, wnd.currentMark);
    // BeginMark also records the pixels of the new mark in drawn, which must agree with
    // MarkToPixels.
    EXPECT_EQ(wnd.drawn.left, px.left);
    EXPECT_EQ(wnd.drawn.bottom, px.bottom);
  }
  // A begun mark stays in currentMark and does not count until AddCurrentMark stores it, so each
  // case simply replaces the one before.
  EXPECT_EQ(wnd.markCount, 0);
}

}  // namespace
