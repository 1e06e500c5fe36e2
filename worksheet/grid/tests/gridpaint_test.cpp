// Painting a small document into a bitmap with the stand-in's fonts: header
// fills, lines, text positions from the GDI trace, counted Fixed widths,
// the overflow '#', hidden columns, the grey outside and the cell cursor.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "grid/gridlayout.h"
#include "grid/gridpaint.h"
#include "tests/unit.h"
#include "win/test.h"

namespace {

constexpr const char *kFonts = "/usr/share/fonts/truetype/dejavu";
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128);

class GridPaint : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    ZrTestSetFontDirectory(kFonts);
    dc_ = CreateCompatibleDC(nullptr);
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    bitmap_ = CreateCompatibleBitmap(display, kWidth, kHeight);
    DeleteDC(display);
    old_ = SelectObject(dc_, bitmap_);
    MeasureGridMetrics(dc_, gWks.metrics);
    // Distinct widths for the point and the minus, so that a counted width
    // differs from a measured one.
    gWks.metrics.pointWidth = 3;
    gWks.metrics.minusWidth = 11;
    cw = GridCharWidth();
    memset(&wnd, 0, sizeof wnd);
    wnd.doc = doc;
    wnd.rowHeight = GridRowHeight();
    wnd.headerTop = wnd.rowHeight;
    wnd.indicatorWidth = 10 * cw;
    wnd.clientWidth = kWidth;
    wnd.clientHeight = kHeight;
  }
  void TearDown() override {
    ZrTestTraceGdi(FALSE);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    UnitSheet::TearDown();
  }

  void Fixture() {
    Set(0, 0, 12.5f);
    SetText(0, 1, "left");
    SetText(0, 2, "rt");
    SetText(0, 3, "mid");
    Column(2).format |= WKSF_RIGHT;
    Column(3).format |= WKSF_CENTER;
    Column(4).width = 2;
    Set(0, 4, 123456.0f);  // too wide for 3 characters
    SetText(1, 1, "a text far too long for its cell");
    Column(5).width |= WKS_WIDTH_HIDDEN;
    SetText(0, 5, "hidden");
    Column(6).format = WKSF_FIXED | 2;
    Set(0, 6, -1.5f);
    Set(2, 6, 25.0f);
  }

  void Paint(LONG firstRow = 0, LONG firstColumn = 0) {
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc_, &all, white);
    wnd.firstRow = firstRow;
    wnd.firstColumn = firstColumn;
    LayoutGrid(wnd, doc->columns, cw);
    ZrTestTraceGdi(TRUE);
    PaintGrid(wnd, dc_, all);  // the trace stays for the test to read
  }

  struct Drawn {
    std::string text;
    LONG x, y;
  };
  std::vector<Drawn> Texts() const {
    std::vector<Drawn> out;
    for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
      const ZrGdiCall *call = ZrTestGdiCall(i);
      if (strcmp(call->name, "TextOut") == 0)
        out.push_back({call->text, static_cast<LONG>(call->args[0]), static_cast<LONG>(call->args[1])});
    }
    return out;
  }
  const Drawn *Find(const std::string &text) const {
    static std::vector<Drawn> texts;
    texts = Texts();
    for (const Drawn &d : texts)
      if (d.text == text) return &d;
    return nullptr;
  }
  int Width(const char *text) {
    SIZE size{};
    GetTextExtentPoint(dc_, text, static_cast<int>(strlen(text)), &size);
    return size.cx;
  }
  COLORREF At(int x, int y) { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  std::vector<COLORREF> Pixels() {
    std::vector<COLORREF> p;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) p.push_back(At(x, y));
    return p;
  }
  LONG Left(int k) const { return wnd.charStarts[k] * cw; }
  LONG RowY(LONG row) const { return wnd.headerTop + (row - wnd.firstRow + 1) * wnd.rowHeight + 1; }

  static constexpr int kWidth = 480, kHeight = 160;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int cw = 1;
  WksWnd wnd;
};

TEST_F(GridPaint, HeadersAndLines) {
  Fixture();
  Paint();
  const LONG T = wnd.headerTop, h = wnd.rowHeight;
  ASSERT_GT(h, 3);
  const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  EXPECT_EQ(At(1, T + 1), face);                       // the corner box
  EXPECT_EQ(At(wnd.edges[0] + 2, T + 1), face);        // the header row
  EXPECT_EQ(At(2, T + h + 2), face);                   // the header column
  EXPECT_EQ(At(wnd.edges[1] + 3, T + h + 1), kWhite);  // a cell
  EXPECT_EQ(At(40, T - 1), kBlack);
  EXPECT_EQ(At(40, T - 1 + h), kBlack);
  EXPECT_EQ(At(wnd.indicatorWidth, 2), kBlack);  // the band's separator
  for (int m = 2; m < 5; ++m) EXPECT_EQ(At(wnd.edges[2] - 1, T + m * h - 1), kGrey) << m;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(At(wnd.edges[k], T + h + 2), kBlack) << k;
  EXPECT_EQ(At(wnd.edges[0], T + h + 2), kBlack);
  ASSERT_NE(Find("*"), nullptr);
  for (const char *name : {"A", "B", "C", "D", "E", "G"}) EXPECT_NE(Find(name), nullptr) << name;
  EXPECT_EQ(Find("F"), nullptr);  // hidden: no header
  for (const char *row : {"1", "2", "3"}) EXPECT_NE(Find(row), nullptr) << row;
  EXPECT_EQ(Find("1")->y, T + h + 1);
}

TEST_F(GridPaint, CellTextPositions) {
  Fixture();
  Paint();
  const Drawn *number = Find("12.5");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->x, wnd.edges[1] - 2 - Width("12.5"));
  EXPECT_EQ(number->y, RowY(0));
  ASSERT_NE(Find("left"), nullptr);
  EXPECT_EQ(Find("left")->x, Left(1));
  ASSERT_NE(Find("rt"), nullptr);
  EXPECT_EQ(Find("rt")->x, wnd.edges[3] - 2 - Width("rt"));
  ASSERT_NE(Find("mid"), nullptr);
  EXPECT_EQ(Find("mid")->x, (wnd.edges[4] - 2 - Width("mid") + Left(3)) / 2);
  const Drawn *hashes = Find("#######################");
  ASSERT_NE(hashes, nullptr);
  EXPECT_EQ(hashes->x, Left(4));
  const Drawn *cut = Find("a text far too long for its cell");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->x, Left(1));
  EXPECT_EQ(cut->y, RowY(1));
  EXPECT_EQ(Find("hidden"), nullptr);
  // Fixed layout is counted: five characters, the point and the minus at their own widths.
  const Drawn *fixed = Find("-1.50");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->x, wnd.edges[7] - 2 - (5 * cw + (3 - cw) + (11 - cw)));
  ASSERT_NE(Find("25.00"), nullptr);
  EXPECT_EQ(Find("25.00")->x, wnd.edges[7] - 2 - (5 * cw + (3 - cw)));
}

TEST_F(GridPaint, TheCellTextIsClippedToItsColumn) {
  Fixture();
  Paint();
  // Right of column B's right edge - 2 nothing of the long text shows.
  const LONG y0 = RowY(1), y1 = y0 + wnd.rowHeight - 3;
  for (LONG x = wnd.edges[2] - 1; x < wnd.edges[3]; ++x) {
    for (LONG y = y0; y < y1; ++y) {
      if (x == wnd.edges[2]) continue;  // the column line
      ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
    }
  }
}

TEST_F(GridPaint, GreyBeyondTheLastColumnAndLongRowNumbers) {
  Fixture();
  Paint(0x3FFFFFFC, 254);
  EXPECT_EQ(wnd.lastColumn, 255);
  EXPECT_LT(wnd.gridRight, kWidth);
  EXPECT_EQ(At(wnd.gridRight + 5, wnd.headerTop + wnd.rowHeight + 5), kGrey);
  EXPECT_EQ(At(kWidth - 1, kHeight - 1), kGrey);
  EXPECT_EQ(wnd.headerDigits, 11);
  // The last row's number, right-aligned in the header column when it is wider.
  const Drawn *last = Find("1073741824");
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->x + Width("1073741824"), wnd.edges[0]);
  EXPECT_NE(Find("IV"), nullptr);
}

TEST_F(GridPaint, CursorInvertedTwiceRestores) {
  Fixture();
  Paint();
  wnd.activeRow = 1;
  wnd.activeColumn = 1;
  std::vector<COLORREF> before = Pixels();
  InvertActiveCell(wnd, dc_);
  std::vector<COLORREF> inverted = Pixels();
  EXPECT_NE(inverted, before);
  // A frame: the cell's inside keeps its pixels.
  LONG top = wnd.headerTop + 2 * wnd.rowHeight;
  EXPECT_EQ(At(wnd.edges[1] + 1, top + 5), kBlack);  // left side, was white
  EXPECT_EQ(At(wnd.edges[1] + 10, top + 5), before[(top + 5) * kWidth + wnd.edges[1] + 10]);
  InvertActiveCell(wnd, dc_);
  EXPECT_EQ(Pixels(), before);
  // Outside the view nothing is drawn.
  wnd.activeRow = 500;
  InvertActiveCell(wnd, dc_);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(GridPaint, PaintingAPartTouchesOnlyItsCells) {
  Fixture();
  Paint();
  std::vector<COLORREF> full = Pixels();
  RECT part = {wnd.edges[1] + 1, wnd.headerTop + wnd.rowHeight, wnd.edges[2] + 1, wnd.headerTop + 2 * wnd.rowHeight};
  ZrTestTraceGdi(TRUE);
  PaintGrid(wnd, dc_, part);
  std::vector<COLORREF> again = Pixels();
  for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(again[i], full[i]) << "at " << i % kWidth << "," << i / kWidth;
  EXPECT_NE(Find("left"), nullptr);
  EXPECT_EQ(Find("12.5"), nullptr);
  EXPECT_EQ(Find("mid"), nullptr);
  EXPECT_EQ(doc->flags & kGridPainting, 0);
}

// The fixture's picture, for a person to look at, equals the committed one
// under GraphicsMagick. ZR_UPDATE_GOLDEN=1 writes it anew.
TEST_F(GridPaint, PictureEqualsTheGolden) {
  Fixture();
  Paint();
  wnd.activeRow = 1;
  wnd.activeColumn = 2;
  InvertActiveCell(wnd, dc_);
  const std::string golden = std::string(WKS_TEST_DATA) + "/grid_fixture.png";
  const char *update = getenv("ZR_UPDATE_GOLDEN");
  if (update && *update == '1') {
    ASSERT_TRUE(ZrSaveBitmapPng(bitmap_, golden.c_str()));
  }
  zrtest::TempDir dir;
  const std::string out = dir.path() + "/grid.png";
  ASSERT_TRUE(ZrSaveBitmapPng(bitmap_, out.c_str()));
  std::string command = "gm compare -metric MAE '" + golden + "' '" + out + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char line[256];
  while (fgets(line, sizeof line, pipe)) report += line;
  EXPECT_EQ(pclose(pipe), 0) << report;
  size_t total = report.find("Total:");
  ASSERT_NE(total, std::string::npos) << report;
  EXPECT_EQ(strtod(report.c_str() + total + 6, nullptr), 0.0) << report;
}

TEST_F(GridPaint, AnEmptyDocumentPaintsNoCells) {
  Paint();
  for (const Drawn &d : Texts()) EXPECT_TRUE(d.text == "*" || d.text.size() <= 2) << d.text;
}

// Each painted column is clipped to itself on the trace: from its text's
// start to its right edge - 2, from the header top to the grid bottom; a
// hidden column is not painted at all.
TEST_F(GridPaint, EachColumnIsClippedToItselfOnTheTrace) {
  Fixture();
  Paint();
  std::vector<std::vector<LONG>> clips;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
    const ZrGdiCall *call = ZrTestGdiCall(i);
    if (strcmp(call->name, "IntersectClipRect") == 0)
      clips.push_back({static_cast<LONG>(call->args[0]), static_cast<LONG>(call->args[1]),
                       static_cast<LONG>(call->args[2]), static_cast<LONG>(call->args[3])});
  }
  std::vector<std::vector<LONG>> expected;
  for (int k : {0, 1, 2, 3, 4, 6}) expected.push_back({Left(k), wnd.headerTop, wnd.edges[k + 1] - 2, wnd.gridBottom});
  EXPECT_EQ(clips, expected);
}

// A state that cannot be saved or restored while a column is painted is
// reported as an internal error, and the painting goes on to the same
// picture: the column's clip does not stay on the columns after it.
TEST_F(GridPaint, AFailedSaveOrRestoreIsReportedAndPaintingGoesOn) {
  Fixture();
  Paint();
  const std::vector<COLORREF> whole = Pixels();
  for (int kind : {ZRTEST_FAIL_GDI_SAVEDC, ZRTEST_FAIL_GDI_RESTOREDC}) {
    SCOPED_TRACE(kind);
    host.Clear();
    ZrTestFailCalls(kind, 0, 1);
    Paint();
    ZrTestFailCalls(kind, 0, 0);
    EXPECT_EQ(Pixels(), whole);
    auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].id, 10054);
    EXPECT_EQ(texts[0].flags & 0xA001, 0xA001);
    EXPECT_EQ(texts[0].sourceModule, "wkscore");
  }
}

}  // namespace
