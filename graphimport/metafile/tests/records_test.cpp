// The generator's files (wmfgen.py): each record family at known
// coordinates gives exact records. The default window is 0,0 and
// 1000,1000 in these files, so y' = 1000 - y.

#include "wmftest.h"

namespace wmftest {
namespace {

using Points = std::vector<double>;
using RecordFamilies = WmfTest;

std::vector<Seen> Read(WmfTest &t, const char *name) {
  EXPECT_EQ(t.ImportFile(WmfTest::Fixture(name)), ZRIR_DONE) << name;
  std::vector<Seen> out;
  for (const Seen &s : t.records)
    if (s.type != ZRI_BEGIN && s.type != ZRI_END) out.push_back(s);
  return out;
}

void ExpectBox(const Seen &s, double l, double t, double r, double b) {
  EXPECT_EQ(Points(s.box, s.box + 4), (Points{l, t, r, b}));
  EXPECT_EQ(Points(s.centre, s.centre + 2), (Points{(l + r) / 2, (t + b) / 2}));
}

TEST_F(RecordFamilies, LinesChainFromTheCurrentPosition) {
  auto r = Read(*this, "lines.wmf");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].points, (Points{10, 980, 30, 960}));
  EXPECT_EQ(r[1].points, (Points{30, 960, 50, 940}));  // the next LINETO starts at the last one's end
  EXPECT_EQ(r[2].points, (Points{1, 998, 3, 996, 5, 994}));
  for (const Seen &s : r) {
    EXPECT_EQ(s.type, DWORD{ZRI_POLYLINE});
    EXPECT_EQ(s.mask, ZRI_LINEVALID);
    EXPECT_EQ(s.line.color.red, 255);
    EXPECT_EQ(s.line.width, 3.0);
    EXPECT_EQ(s.line.style, ZRI_LINE_SOLID);
  }
}

TEST_F(RecordFamilies, PolygonsAndPolyPolygonsKeepTheirRings) {
  auto r = Read(*this, "polygons.wmf");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].type, DWORD{ZRI_POLYGONSET});
  EXPECT_EQ(r[0].mask, ZRI_LINEVALID | ZRI_FILLVALID);
  EXPECT_EQ(r[0].rings, std::vector<LONG>{3});
  EXPECT_EQ(r[0].points, (Points{100, 900, 200, 900, 150, 800}));
  EXPECT_EQ(r[1].rings, (std::vector<LONG>{3, 4}));
  EXPECT_EQ(r[1].points, (Points{0, 1000, 10, 1000, 5, 990, 20, 980, 30, 980, 30, 970, 20, 970}));
  EXPECT_EQ(r[0].line.style, ZRI_LINE_DOT);
  EXPECT_EQ(r[0].line.color.blue, 255);
  EXPECT_EQ(r[0].fill.kind, DWORD{5}) << "hatch 3 is fill kind 5";
  EXPECT_EQ(r[0].fill.fill.green, 128);
}

TEST_F(RecordFamilies, ShapesGiveBoxesCentresRadiiAndRadials) {
  auto r = Read(*this, "shapes.wmf");
  ASSERT_EQ(r.size(), 6u);
  const DWORD types[] = {ZRI_RECTANGLE, ZRI_ROUNDRECT, ZRI_ELLIPSE, ZRI_ARC, ZRI_PIE, ZRI_CHORD};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].type, types[i]);
    EXPECT_EQ(r[i].mask, types[i] == ZRI_ARC ? ZRI_LINEVALID : ZRI_LINEVALID | ZRI_FILLVALID);
    EXPECT_EQ(r[i].line.style, ZRI_LINE_DASH);
    EXPECT_EQ(r[i].line.width, 2.0);
    if (types[i] != ZRI_ARC) {
      EXPECT_EQ(r[i].fill.kind, DWORD{ZRI_FILL_SOLID});
      EXPECT_EQ(r[i].fill.fill.red, 200);
      EXPECT_EQ(r[i].fill.fill.blue, 50);
    }
  }
  ExpectBox(r[0], 100, 800, 300, 600);
  ExpectBox(r[1], 100, 800, 300, 600);
  EXPECT_EQ(r[1].radius[0], 20);  // corner width 40 / 2
  EXPECT_EQ(r[1].radius[1], 10);
  for (size_t i = 2; i < 6; ++i) ExpectBox(r[i], 400, 700, 600, 500);
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(Points(r[i].start, r[i].start + 2), (Points{40, 970}));
    EXPECT_EQ(Points(r[i].end, r[i].end + 2), (Points{20, 990}));
  }
}

TEST_F(RecordFamilies, TextsTakeTheirFontAlignmentAndColour) {
  auto r = Read(*this, "texts.wmf");
  ASSERT_EQ(r.size(), 4u);
  const char *texts[] = {"Hello", "odd", "clip", "cp"};
  const WORD alignments[] = {0x0101, 0x0303, 0x0202, 0x0101};
  const Points at[] = {{10, 980}, {30, 960}, {50, 940}, {80, 930}};  // the last one at the current position
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(r[i].type, DWORD{ZRI_TEXT});
    EXPECT_EQ(r[i].mask, ZRI_FILLVALID);
    EXPECT_EQ(r[i].text, texts[i]);
    EXPECT_EQ(r[i].alignment, alignments[i]);
    EXPECT_EQ(Points(r[i].centre, r[i].centre + 2), at[i]);
    EXPECT_EQ(r[i].height, 24);
    EXPECT_DOUBLE_EQ(r[i].angle, 900 * 0.0017453293);
    EXPECT_EQ(r[i].face, "Arial");
    EXPECT_EQ(r[i].style, 0x104);
    EXPECT_EQ(r[i].pitchFamily, 0x22);
    EXPECT_EQ(r[i].widthFactor, 1.0);
    EXPECT_EQ(r[i].fill.fill.blue, 255);
    EXPECT_EQ(r[i].fill.kind, DWORD{ZRI_FILL_SOLID});
  }
}

TEST_F(RecordFamilies, RegionsAndSolidBlitsAreInvisiblyOutlinedRectangles) {
  auto r = Read(*this, "regions.wmf");
  ASSERT_EQ(r.size(), 2u);
  ExpectBox(r[0], 100, 800, 300, 600);
  ExpectBox(r[1], 80, 930, 140, 880);  // PATBLT 80,70 60 x 50
  for (const Seen &s : r) {
    EXPECT_EQ(s.type, DWORD{ZRI_RECTANGLE});
    EXPECT_EQ(s.line.style, ZRI_LINE_INVISIBLE);
    EXPECT_EQ(s.fill.fill.green, 255);
    EXPECT_EQ(s.fill.kind, DWORD{ZRI_FILL_SOLID});
  }
  EXPECT_TRUE(Heard().empty());
}

TEST_F(RecordFamilies, BitmapsFillTheirDestinationCorners) {
  auto r = Read(*this, "bitmaps.wmf");
  ASSERT_EQ(r.size(), 4u);
  const Points corners[] = {
      {200, 900 - 20, 240, 900}, {400, 700 - 10, 420, 700}, {600, 500 - 2, 604, 500}, {800, 300 - 8, 816, 300}};
  const std::pair<LONG, LONG> sizes[] = {{4, 2}, {2, 1}, {4, 2}, {4, 2}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].type, DWORD{ZRI_BITMAP});
    EXPECT_EQ(r[i].mask, 0);
    EXPECT_EQ(Points(r[i].corners, r[i].corners + 4), corners[i]);
    const BYTE *dib = reinterpret_cast<const BYTE *>(r[i].bitmap.data());
    EXPECT_EQ(*reinterpret_cast<const LONG *>(dib + 4), sizes[i].first);
    EXPECT_EQ(*reinterpret_cast<const LONG *>(dib + 8), sizes[i].second);
  }
  // The crop at (1, 1), 2 x 1: the stored second row's pixels 1 and 2.
  const BYTE *bits = reinterpret_cast<const BYTE *>(r[1].bitmap.data()) + 40 + 4 * 4;
  EXPECT_EQ(bits[0], 2);
  EXPECT_EQ(bits[1], 1);
}

TEST_F(RecordFamilies, PalettesAndPatternBrushesSurviveTheirDeletion) {
  auto r = Read(*this, "palettes.wmf");
  ASSERT_EQ(r.size(), 4u);
  // Colour usage 1 through the palette, whose entry 1 became yellow.
  const BYTE *table = reinterpret_cast<const BYTE *>(r[0].bitmap.data()) + 40;
  const BYTE want[16] = {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(table), 16),
            std::string(reinterpret_cast<const char *>(want), 16));
  // The pattern brush was deleted while selected and saved: it still draws.
  EXPECT_EQ(r[1].type, DWORD{ZRI_BITMAP});
  EXPECT_EQ(r[2].type, DWORD{ZRI_POLYGONSET});
  EXPECT_EQ(r[2].fill.kind, DWORD{ZRI_FILL_PATTERN});
  EXPECT_EQ(r[2].pattern, r[1].bitmap);
  EXPECT_EQ(r[3].bitmap, r[1].bitmap);  // restored with the saved state
}

TEST_F(RecordFamilies, NegativeExtentsTurnTheMirrors) {
  auto r = Read(*this, "negative.wmf");
  ASSERT_EQ(r.size(), 1u);
  // x mirrored about 100 - 1000; y taken as it is.
  EXPECT_EQ(r[0].points, (Points{-910, 20, -930, 40}));
}

}  // namespace
}  // namespace wmftest
