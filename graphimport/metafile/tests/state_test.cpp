// The device-context state, the mirror rules, saved states and the object
// table, and the bounds every record is checked against.

#include <algorithm>

#include "wmftest.h"

namespace wmftest {
namespace {

using Coords = std::vector<double>;
using StateTest = WmfTest;

std::string Pen(int style, int width, int r, int g, int b) { return Rec(0x02FA, {style, width, 0}, Colorref(r, g, b)); }
std::string Brush(int style, int r, int g, int b, int hatch = 0) {
  return Rec(0x02FC, {style}, Colorref(r, g, b) + std::string{char(hatch), 0});
}
std::string Select(int i) { return Rec(0x012D, {i}); }
std::string Delete(int i) { return Rec(0x01F0, {i}); }
std::string Line(int x0, int y0, int x1, int y1) { return Rec(0x0325, {2}, Points({{x0, y0}, {x1, y1}})); }
std::string SaveDc() { return Rec(0x001E, {}); }
std::string RestoreDc(int n) { return Rec(0x0127, {n}); }
std::string PatternBrush(int style) {
  std::string table = std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  return Rec(0x0142, {style, 0}, Dib(8, 8, 1, table, std::string(32, '\x55')));
}

TEST_F(StateTest, MirrorRules) {
  struct Case {
    const char *what;
    std::vector<std::string> before;
    Coords want;
  };
  const Case cases[] = {
      {"the default window", {}, {10, 32747}},
      {"a negative y extent", {Rec(0x020C, {-100, 100})}, {10, 20}},
      {"a negative x extent", {Rec(0x020C, {100, -100})}, {-110, 80}},
      {"an origin", {Rec(0x020B, {5, 7}), Rec(0x020C, {100, 100})}, {10, 85}},
      {"extreme extents in double", {Rec(0x020B, {-32768, -32768}), Rec(0x020C, {-32768, -32768})}, {-65546, 20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> records = c.before;
    records.push_back(Rec(0x0325, {1}, Points({{10, 20}})));
    auto r = Drawn(Metafile(records));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].points, c.want);
  }
}

TEST_F(StateTest, SavedStatesComeBack) {
  struct Case {
    const char *what;
    std::vector<std::string> records;
    int red;  // of the pen of the last line
  };
  std::vector<std::string> three = {Pen(0, 1, 10, 0, 0), Pen(0, 1, 20, 0, 0), Pen(0, 1, 30, 0, 0), Pen(0, 1, 40, 0, 0)};
  auto with = [&three](std::initializer_list<std::string> more) {
    std::vector<std::string> v = three;
    v.insert(v.end(), more);
    v.push_back(Line(0, 0, 1, 1));
    return v;
  };
  const Case cases[] = {
      {"RESTOREDC -1 brings the earlier pen back", with({Select(0), SaveDc(), Select(1), RestoreDc(-1)}), 10},
      {"RESTOREDC 1 after three SAVEDCs restores the first",
       with({Select(0), SaveDc(), Select(1), SaveDc(), Select(2), SaveDc(), Select(3), RestoreDc(1)}), 10},
      {"RESTOREDC -2 goes two levels up",
       with({Select(0), SaveDc(), Select(1), SaveDc(), Select(2), SaveDc(), Select(3), RestoreDc(-2)}), 20},
      {"a deleted pen stays selected", with({Select(1), Delete(1)}), 20},
      {"a deleted and saved pen comes back", with({Select(1), SaveDc(), Select(2), Delete(1), RestoreDc(-1)}), 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int result = 0;
    auto r = Drawn(Metafile(c.records), &result);
    ASSERT_EQ(result, ZRIR_DONE);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].line.color.red, c.red);
  }
}

TEST_F(StateTest, FailuresOfTheStateAndObjectRecords) {
  struct Case {
    const char *what;
    std::vector<std::string> records;
    WORD objects;
    int result;
    int drawn;  // records sent before it ended
  };
  std::string line = Line(0, 0, 1, 1);
  const Case cases[] = {
      {"deleting twice", {Pen(0, 1, 0, 0, 0), Delete(0), line, Delete(0), line}, 4, ZRIE_FORMAT, 1},
      {"selecting an empty slot", {Select(2)}, 4, ZRIE_FORMAT, 0},
      {"selecting beyond the table", {Select(4)}, 4, ZRIE_FORMAT, 0},
      {"deleting beyond the table", {Delete(9)}, 4, ZRIE_FORMAT, 0},
      {"a full table", {Pen(0, 1, 0, 0, 0), Pen(0, 1, 0, 0, 0), line, Pen(0, 1, 0, 0, 0)}, 2, 14104, 1},
      {"a pattern brush in a full table", {Pen(0, 1, 0, 0, 0), PatternBrush(5)}, 1, 14104, 0},
      {"restoring what was not saved", {SaveDc(), RestoreDc(2)}, 4, 14104, 0},
      {"restoring state 0", {SaveDc(), RestoreDc(0)}, 4, 14104, 0},
      {"restoring above the saves", {SaveDc(), RestoreDc(-2)}, 4, 14104, 0},
      {"restoring twice", {SaveDc(), RestoreDc(-1), RestoreDc(-1)}, 4, 14104, 0},
      {"PAINTREGION of a pen", {Pen(0, 1, 0, 0, 0), Rec(0x012B, {0})}, 4, ZRIE_FORMAT, 0},
      {"PAINTREGION of an empty slot", {Rec(0x012B, {1})}, 4, ZRIE_FORMAT, 0},
      {"a pen record cut short", {Rec(0x02FA, {0, 1})}, 4, ZRIE_FORMAT, 0},
      {"a polyline counting more points than it holds",
       {Rec(0x0325, {3}, Points({{1, 1}, {2, 2}}))},
       4,
       ZRIE_FORMAT,
       0},
      {"a negative point count", {Rec(0x0325, {-1}, Points({{1, 1}}))}, 4, ZRIE_FORMAT, 0},
      {"a negative ring count", {Rec(0x0538, {2, 1, -1}, Points({{1, 1}}))}, 4, ZRIE_FORMAT, 0},
      {"rings counting more points than there are",
       {Rec(0x0538, {2, 2, 2}, Points({{1, 1}, {2, 2}, {3, 3}}))},
       4,
       ZRIE_FORMAT,
       0},
      {"more rings than the record holds", {Rec(0x0538, {40, 1})}, 4, ZRIE_FORMAT, 0},
      {"a text longer than its record", {Rec(0x0521, {20}, "abcd")}, 4, ZRIE_FORMAT, 0},
      {"an EXTTEXTOUT string beyond its record", {Rec(0x0A32, {0, 0, 9, 0}, "abc")}, 4, ZRIE_FORMAT, 0},
      {"a palette with more entries than its record",
       {Rec(0x00F7, {0x300, 5}, std::string(8, 'x'))},
       4,
       ZRIE_FORMAT,
       0},
      {"SETPALENTRIES beyond its record", {Rec(0x0037, {0, 9}, std::string(8, 'x'))}, 4, ZRIE_FORMAT, 0},
      {"a region cut short", {Rec(0x06FF, {0, 6, 0})}, 4, ZRIE_FORMAT, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host.Clear();
    int result = 0;
    auto r = Drawn(Metafile(c.records, c.objects), &result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(static_cast<int>(r.size()), c.drawn);
    EXPECT_EQ(Heard(), std::vector<UINT>{static_cast<UINT>(c.result)});
    EXPECT_NE(records.back().type, DWORD{ZRI_END});
  }
}

TEST_F(StateTest, PlaceholdersKeepTheIndicesAfterThem) {
  // CREATEPATTERNBRUSH, CREATEBITMAP and CREATEBITMAPINDIRECT take slots 0
  // to 2; the pen is in slot 3.
  auto r = Drawn(Metafile({Rec(0x01F9, {1, 2, 3}), Rec(0x06FE, {1}), Rec(0x02FD, {1}), Pen(0, 1, 99, 0, 0), Select(0),
                           Select(3), Line(0, 0, 1, 1)}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].line.color.red, 99);
}

// A new object takes the lowest free slot, in tables of one word of slots
// and of several: slots freed out of order are taken again lowest first,
// and an object beyond a full table is refused.
TEST_F(StateTest, ANewObjectTakesTheLowestFreeSlot) {
  for (int objects : {3, 64, 65, 200, 4097}) {
    SCOPED_TRACE(objects);
    std::vector<std::string> records;
    for (int k = 0; k < objects; ++k) records.push_back(Pen(0, 1, 1, 0, 0));
    std::vector<int> freed;
    for (int slot : {objects - 1, objects / 2, 0, 63, 64})
      if (slot < objects && std::find(freed.begin(), freed.end(), slot) == freed.end()) freed.push_back(slot);
    for (int slot : freed) records.push_back(Delete(slot));
    std::vector<int> sorted = freed;
    std::sort(sorted.begin(), sorted.end());
    // New pens, told apart by their red, then each slot selected.
    for (size_t i = 0; i < sorted.size(); ++i) records.push_back(Pen(0, 1, 10 + static_cast<int>(i), 0, 0));
    for (int slot : sorted) {
      records.push_back(Select(slot));
      records.push_back(Line(0, 0, 1, 1));
    }
    int result = 0;
    auto r = Drawn(Metafile(records, static_cast<WORD>(objects)), &result);
    EXPECT_EQ(result, ZRIR_DONE);
    ASSERT_EQ(r.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(r[i].line.color.red, 10 + static_cast<int>(i)) << sorted[i];
    // The table is full again: one more is refused.
    records.push_back(Pen(0, 1, 1, 0, 0));
    EXPECT_NE(ImportBytes(Metafile(records, static_cast<WORD>(objects))), ZRIR_DONE);
    host.Clear();
  }
}

TEST_F(StateTest, AttributeBlocks) {
  struct Case {
    const char *what;
    std::string pen, brush;
    LONG style;
    DWORD kind;
  };
  const Case cases[] = {
      {"solid", Pen(0, 1, 0, 0, 0), Brush(0, 1, 2, 3), ZRI_LINE_SOLID, ZRI_FILL_SOLID},
      {"hollow", Pen(5, 1, 0, 0, 0), Brush(1, 1, 2, 3), ZRI_LINE_INVISIBLE, ZRI_FILL_HOLLOW},
      {"hatch 3", Pen(4, 1, 0, 0, 0), Brush(2, 1, 2, 3, 3), ZRI_LINE_DASHDOTDOT, ZRI_FILL_HATCH_BDIAGONAL},
      {"hatch 5", Pen(3, 1, 0, 0, 0), Brush(2, 1, 2, 3, 5), ZRI_LINE_DASHDOT, ZRI_FILL_HATCH_DIAGCROSS},
      {"a hatch outside 0 to 5", Pen(6, 1, 0, 0, 0), Brush(2, 1, 2, 3, 6), ZRI_LINE_SOLID, ZRI_FILL_SOLID},
      {"a pattern style without a pattern", Pen(0x1202, 1, 0, 0, 0), Brush(3, 1, 2, 3), ZRI_LINE_DOT, ZRI_FILL_SOLID},
      {"a DIB pattern brush", Pen(1, 1, 0, 0, 0), PatternBrush(5), ZRI_LINE_DASH, ZRI_FILL_PATTERN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto r = Drawn(Metafile({c.pen, c.brush, Select(0), Select(1), Rec(0x041B, {4, 3, 2, 1}),
                             Rec(0x0521, {2}, std::string("ab") + Points({{5, 6}}))}));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].line.style, c.style);
    EXPECT_EQ(r[0].fill.kind, c.kind);
    EXPECT_EQ(r[0].fill.backgroundMode, DWORD{ZRI_BK_OPAQUE});
    EXPECT_EQ(r[0].fill.background.red, GetRValue(GetSysColor(COLOR_BACKGROUND)));
    if (c.kind == ZRI_FILL_PATTERN) {
      EXPECT_FALSE(r[0].pattern.empty());
    }
    // A text is filled solid in the text colour whatever the brush.
    EXPECT_EQ(r[1].fill.kind, DWORD{ZRI_FILL_SOLID});
    EXPECT_EQ(r[1].fill.fill.red, GetRValue(GetSysColor(COLOR_WINDOWTEXT)));
  }
}

TEST_F(StateTest, TextFields) {
  // A face of 32 bytes without a zero, and one cut by the record's end.
  std::string face32(32, 'F');
  std::string font = Rec(0x02FB, {-30, 0, 450, 0, 400, 0, 0, 0, 0}, face32 + "tail");
  auto r = Drawn(Metafile({font, Select(0), Rec(0x0521, {3}, std::string("xyz\0", 4) + Points({{5, 6}})),
                           Rec(0x0A32, {7, 8, 2, 0}, "ab")}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].face, face32);
  EXPECT_EQ(r[0].text, "xyz");
  EXPECT_EQ(Coords(r[0].centre, r[0].centre + 2), (Coords{6, 32767 - 5}));  // y, x in the record
  EXPECT_EQ(r[0].height, 30);
  EXPECT_EQ(r[1].text, "ab");
  EXPECT_EQ(Coords(r[1].centre, r[1].centre + 2), (Coords{8, 32767 - 7}));
  auto cut = Drawn(Metafile({Rec(0x02FB, {10, 0, 0, 0, 400, 0, 0, 0, 0}, "Aria"), Select(0),
                             Rec(0x0521, {1}, std::string("q\0", 2) + Points({{0, 0}}))}));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].face, "Aria");
  // The default font.
  auto plain = Drawn(Metafile({Rec(0x0521, {1}, std::string("q\0", 2) + Points({{0, 0}}))}));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].face, "Helv");
  EXPECT_EQ(plain[0].height, 138);
}

TEST_F(StateTest, PatBltWithNothingToDrawWarnsOnce) {
  std::string blit = Rec(0x061D, {0x21, 0xF0, 5, 5, 1, 1});
  int result = 0;
  auto r = Drawn(Metafile({Brush(1, 0, 0, 0), Select(0), blit, blit, Line(0, 0, 1, 1)}), &result);
  EXPECT_EQ(result, ZRIR_DONE);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Heard(), std::vector<UINT>{15800});
  // The warning has no string of its own: the fallback text, then the file.
  EXPECT_EQ(host.Texts().at(0).text, "Unable to load error message string\r\nmemory.wmf");
  // A pattern style without a pattern fills solid, also in a blit.
  r = Drawn(Metafile({Brush(3, 1, 2, 3), Select(0), blit}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].fill.kind, DWORD{ZRI_FILL_SOLID});
  // A blit without a bitmap is that PATBLT.
  r = Drawn(Metafile({Brush(0, 1, 2, 3), Select(0), Rec(0x0940, {0x21, 0xF0, 0, 0, 0, 10, 20, 30, 40})}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, DWORD{ZRI_RECTANGLE});
  EXPECT_EQ(Coords(r[0].box, r[0].box + 4), (Coords{40, 32767 - 30, 60, 32767 - 40}));
}

TEST_F(StateTest, PatternBrushesAndPalettesSelectedDeletedSavedAndRestored) {
  std::string palette = Rec(0x00F7, {0x300, 2}, std::string("\x10\x20\x30\0\x40\x50\x60\0", 8));
  std::string blit = Rec(0x061D, {0x21, 0xF0, 8, 8, 0, 0});
  std::vector<std::string> records = {PatternBrush(5),  palette,   Select(0),
                                      Rec(0x0234, {1}), SaveDc(),  Delete(0),
                                      Delete(1),        SaveDc(),  PatternBrush(5),
                                      Select(0),        Delete(0), blit,
                                      RestoreDc(1),     blit,      Rec(0x0037, {0, 1}, std::string("\1\2\3\0", 4)),
                                      SaveDc(),         SaveDc(),  RestoreDc(-1)};
  int result = 0;
  auto r = Drawn(Metafile(records, 2), &result);
  EXPECT_EQ(result, ZRIR_DONE);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].bitmap, r[1].bitmap);
  // Ending with saved states and objects still held frees them all (the
  // sanitizer build sees a leak or a second free).
  records.resize(records.size() - 1);
  Drawn(Metafile(records, 2), &result);
  EXPECT_EQ(result, ZRIR_DONE);
  records.push_back(Delete(0));
  Drawn(Metafile(records, 2), &result);
  EXPECT_EQ(result, ZRIE_FORMAT);
}

}  // namespace
}  // namespace wmftest
