// The TrueType engine loaded by name over the test fonts: its faces and
// their metrics, font contexts, glyph bitmaps and glyph outlines, and what
// it reports when the graphics interface fails it.

#include <gtest/gtest.h>
#include <string.h>

#include <cmath>
#include <set>
#include <utility>

#include "hostile.h"
#include "zrtest.h"
#include "zrtype.h"

using namespace zrtest;

namespace {

const std::string kEngine = std::string(ZRTEST_BIN_DIR) + "/ZFETTP32.DLL";
const std::string kFonts = std::string(ZRTEST_SOURCE_DIR) + "/type/truetype/tests/fixtures";

class TrueTypeEngine : public ::testing::Test {
 protected:
  // The folder of the fonts the engine lists.
  virtual std::string Folder() const { return kFonts; }
  void SetUp() override {
    ZrTestSetFontDirectory(Folder().c_str());
    ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    info = host.Caller();
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
  }
  void TearDown() override {
    for (void *c : contexts) t.closeFontContext(c);
    if (inst) t.destroyInstance(inst);
    lib.Unload();
    ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEDC, 0, 0);
    ZrTestSetFontDirectory(nullptr);
  }
  std::vector<TypefaceRecord> Faces() {
    std::vector<TypefaceRecord> r(t.getTypefaces(inst, nullptr) / 64);
    if (!r.empty()) {
      EXPECT_EQ(t.getTypefaces(inst, r.data()), r.size());
    }
    return r;
  }
  void *Context(LONG width, LONG height, LONG escapement, WORD face = 0) {
    FontRequest request{96, 96, width, height, escapement, face, 0};
    void *c = t.openFontContext(inst, &request);
    if (c) contexts.push_back(c);
    return c;
  }
  std::vector<BYTE> Glyph(GetGlyphProc slot, void *context, WORD code, DWORD *result) {
    *result = slot(context, code, nullptr);
    std::vector<BYTE> data(*result >> 16);
    if (*result != 0) {
      EXPECT_EQ(slot(context, code, data.data()), *result);
    }
    return data;
  }
  std::vector<Report> Heard(WORD id) const {
    std::vector<Report> out;
    for (const Report &r : host.Texts())
      if (r.id == id) out.push_back(r);
    return out;
  }

  RecordingHost host;
  Bound lib;
  ZFE_TABLE t{};
  CallerInfo info{};
  void *inst = nullptr;
  std::vector<void *> contexts;
};

WORD Kind(const Report &r) { return static_cast<WORD>(r.flags & ~ZRMSG_TEXT); }

// The ink of a glyph bitmap, as (column, row from the top) pairs.
std::set<std::pair<int, int>> Ink(const std::vector<BYTE> &record) {
  std::set<std::pair<int, int>> ink;
  GlyphBitmap head;
  memcpy(&head, record.data(), sizeof head);
  DWORD stride = ZrGlyphStride(static_cast<DWORD>(head.info.width));
  for (LONG row = 0; row < head.info.height; ++row) {
    const BYTE *bits = record.data() + ZR_GLYPHBITMAP_HEAD + (head.info.height - 1 - row) * stride;
    for (LONG x = 0; x < head.info.width; ++x)
      if (bits[x / 8] & (0x80 >> (x % 8))) ink.insert({x, row});
  }
  return ink;
}

TEST_F(TrueTypeEngine, ListsTheTrueTypeFacesAndSkipsOneWithoutAverageWidth) {
  std::vector<TypefaceRecord> faces = Faces();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_STREQ(faces[0].name, "ZrTest Sans");
  // Weight 700, italic, ANSI, device font with outline and bitmap glyphs.
  EXPECT_EQ(faces[0].style, 0xD117);
  EXPECT_EQ(faces[0].faceIndex, 0);
  // Cell height 1000 over average width 500, square digitisation.
  EXPECT_FLOAT_EQ(faces[0].aspect, 2.0f);
  std::vector<Report> bad = Heard(10407);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(Kind(bad[0]), ZRMSG_WARNING);
  EXPECT_EQ(bad[0].text, "TrueType metrics are bad for typeface: ZrZero Sans Regular");
  EXPECT_EQ(bad[0].sourceModule, "ttpinter");
}

TEST_F(TrueTypeEngine, MeasuresTheFaceOnceAtItsEmSize) {
  ASSERT_EQ(Faces().size(), 1u);
  EXPECT_EQ(t.getFontMetrics(inst, 0, nullptr) & 0xFFFF, 1088u);
  FontMetrics m;
  memset(&m, 0x5A, sizeof m);
  ASSERT_EQ(t.getFontMetrics(inst, 0, &m), 1u);
  EXPECT_EQ(m.emSize, 1000);
  EXPECT_EQ(m.ascent, 800);
  EXPECT_EQ(m.descent, 200);
  EXPECT_EQ(m.averageWidth, 500);
  EXPECT_EQ(m.italicAngle, -120);
  EXPECT_EQ(m.obliqueAngle, -150);
  EXPECT_EQ(m.smallestSize, 9);
  EXPECT_EQ(m.strikeoutThickness, 50);
  EXPECT_EQ(m.strikeoutPosition, 300);
  EXPECT_EQ(m.pairCount, 0);
  EXPECT_EQ(m.widths['A'], 1000);
  EXPECT_EQ(m.widths['`'], 0);

  CharMetrics a;
  ASSERT_EQ(t.getCharMetrics(inst, 0, 'A', &a), 1);
  EXPECT_EQ(a.blackBoxWidth, 800u);
  EXPECT_EQ(a.blackBoxHeight, 700u);
  EXPECT_EQ(a.left, 100);
  EXPECT_EQ(a.top, 700);
  EXPECT_EQ(a.advance, 1000);
  // A code below the face's first character is its default character.
  CharMetrics low, fallback;
  ASSERT_EQ(t.getCharMetrics(inst, 0, 0x05, &low), 1);
  ASSERT_EQ(t.getCharMetrics(inst, 0, m.defaultChar, &fallback), 1);
  EXPECT_EQ(memcmp(&low, &fallback, sizeof low), 0);
}

TEST_F(TrueTypeEngine, OpensContextsOnlyForListedFaces) {
  ASSERT_EQ(Faces().size(), 1u);
  EXPECT_NE(Context(10, 20, 0), nullptr);
  EXPECT_EQ(Context(10, 20, 0, 5), nullptr);
  std::vector<Report> r = Heard(13404);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Kind(r[0]), ZRMSG_FAILURE);
  EXPECT_EQ(r[0].sourceModule, "ttpinter");
}

TEST_F(TrueTypeEngine, OutlinesAreTheFlattenedContoursAtTheEmSize) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(0, 0, 0);
  ASSERT_NE(c, nullptr);
  struct Case {
    BYTE code;
    std::vector<int32_t> counts;
    std::vector<float> points;  // empty: not compared
  } cases[] = {
      {'A', {4}, {100, 0, 500, 700, 900, 0, 100, 0}},
      {'D', {6}, {0, 0, 200, 300, 400, 400, 600, 300, 800, 0, 0, 0}},
      {'E', {10}, {}},
      {' ', {}, {}},
  };
  for (const Case &k : cases) {
    DWORD result;
    std::vector<BYTE> data = Glyph(t.getGlyphOutline, c, k.code, &result);
    size_t points = 0;
    for (int32_t n : k.counts) points += static_cast<size_t>(n);
    ASSERT_EQ(result, ZrGlyphResult(ZrGlyphOutlineSize(static_cast<DWORD>(k.counts.size()), points))) << k.code;
    WORD n;
    memcpy(&n, data.data(), 2);
    ASSERT_EQ(n, k.counts.size()) << k.code;
    std::vector<int32_t> counts(n);
    if (n) memcpy(counts.data(), data.data() + 2, 4u * n);
    EXPECT_EQ(counts, k.counts) << k.code;
    if (!k.points.empty()) {
      std::vector<float> got(points * 2);
      memcpy(got.data(), data.data() + 2 + 4u * n, 8 * points);
      EXPECT_EQ(got, k.points) << k.code;
    }
  }
  EXPECT_TRUE(Heard(10406).empty());
  EXPECT_TRUE(Heard(10408).empty());
}

// Too many contours or points: reported, and an empty outline so that the
// rest of a text still draws.
TEST_F(TrueTypeEngine, AnOutlineThatCannotBeMadeIsReportedAndEmpty) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(0, 0, 0);
  ASSERT_NE(c, nullptr);
  for (BYTE code : {'M', 'W'}) {
    host.Clear();
    DWORD result;
    Glyph(t.getGlyphOutline, c, code, &result);
    EXPECT_EQ(result, 0x00020001u) << code;
    std::vector<Report> r = Heard(10406);
    ASSERT_EQ(r.size(), 1u) << code;
    EXPECT_EQ(Kind(r[0]), ZRMSG_WARNING);
    EXPECT_EQ(r[0].sourceModule, "ttpotl");
  }
}

TEST_F(TrueTypeEngine, EachContextKeepsItsLastGlyphs) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(10, 20, 0);
  ASSERT_NE(c, nullptr);
  int before = ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE);
  DWORD r;
  Glyph(t.getGlyphOutline, c, 'A', &r);  // metric table, then two native calls
  int first = ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE);
  Glyph(t.getGlyphOutline, c, 'A', &r);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE), first);
  Glyph(t.getGlyphOutline, c, 'D', &r);
  Glyph(t.getGlyphOutline, c, 'A', &r);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE), first + 4);
  EXPECT_GT(first, before);

  int renders = ZrTestGlyphRenderCount();
  Glyph(t.getGlyphBitmap, c, 'A', &r);
  Glyph(t.getGlyphBitmap, c, 'A', &r);
  EXPECT_EQ(ZrTestGlyphRenderCount(), renders + 1);
  // Codes outside the face's range are the default character, kept under it.
  CharMetrics unused;
  ASSERT_EQ(t.getCharMetrics(inst, 0, 0x05, &unused), 1);
  Glyph(t.getGlyphBitmap, c, 0x05, &r);
  Glyph(t.getGlyphBitmap, c, 0x06, &r);
  EXPECT_EQ(ZrTestGlyphRenderCount(), renders + 2);
}

// The cell of 'A' (left 100, box 800, advance 1000 of 1000 units) at a
// height of 20 pixels, at half the natural width, turned.
TEST_F(TrueTypeEngine, BitmapCellsFollowTheEscapement) {
  ASSERT_EQ(Faces().size(), 1u);
  struct Case {
    LONG width, escapement;
    LONG columns, rows, left, top;
  } cases[] = {
      {10, 0, 20, 20, 0, 0},    // the natural width: a square cell
      {5, 0, 10, 20, 0, 0},     // half as wide
      {5, 900, 20, 10, 0, 10},  // a quarter turn: the width is the cell's height
      {5, 450, 21, 21, 0, 7},
  };
  for (const Case &k : cases) {
    void *c = Context(k.width, 20, k.escapement);
    ASSERT_NE(c, nullptr);
    DWORD result;
    std::vector<BYTE> data = Glyph(t.getGlyphBitmap, c, 'A', &result);
    ASSERT_EQ(result, ZrGlyphResult(ZrGlyphBitmapReportedSize(k.columns, k.rows))) << k.escapement;
    GlyphBitmap g;
    memcpy(&g, data.data(), sizeof g);
    EXPECT_EQ(g.info.size, 40u);
    EXPECT_EQ(g.info.width, k.columns) << k.escapement;
    EXPECT_EQ(g.info.height, k.rows) << k.escapement;
    EXPECT_EQ(g.info.planes, 1);
    EXPECT_EQ(g.info.bitCount, 1);
    EXPECT_EQ(g.info.sizeImage, ZrGlyphImageSize(k.columns, k.rows));
    EXPECT_EQ(g.left, k.left) << k.escapement;
    EXPECT_EQ(g.top, k.top) << k.escapement;
    EXPECT_EQ(g.palette[0].red + g.palette[0].green + g.palette[0].blue, 0);
    EXPECT_EQ(g.palette[1].red + g.palette[1].green + g.palette[1].blue, 765);
    EXPECT_FALSE(Ink(data).empty()) << k.escapement;
  }
}

// 'f' (left 200, box 1100, advance 1000) reaches 300 units past its
// advance: the cell's right edge is at left + box + that overhang, 1600
// units, 32 pixels at 50 units a pixel.
TEST_F(TrueTypeEngine, ANegativeRightBearingWidensTheCellByTheOverhang) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(10, 20, 0);
  ASSERT_NE(c, nullptr);
  DWORD result;
  std::vector<BYTE> data = Glyph(t.getGlyphBitmap, c, 'f', &result);
  ASSERT_EQ(result, ZrGlyphResult(ZrGlyphBitmapReportedSize(32, 20)));
  GlyphBitmap g;
  memcpy(&g, data.data(), sizeof g);
  EXPECT_EQ(g.info.width, 32);
  EXPECT_EQ(g.left, 0);
  // The bar's ink, from 200 to 1300 units.
  std::set<std::pair<int, int>> ink = Ink(data);
  ASSERT_FALSE(ink.empty());
  int first = 32, last = -1;
  for (auto [x, y] : ink) first = std::min(first, x), last = std::max(last, x);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 25);
}

// Upright at the natural width, 50 units a pixel: the triangle's corners
// are at (2, 16), (10, 2) and (18, 16) from the cell's top left, the
// baseline 16 rows down.
TEST_F(TrueTypeEngine, BitmapInkIsWhereTheOutlineIs) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(10, 20, 0);
  DWORD result;
  std::vector<BYTE> data = Glyph(t.getGlyphBitmap, c, 'A', &result);
  std::set<std::pair<int, int>> ink = Ink(data);
  ASSERT_GT(ink.size(), 60u);
  auto inside = [](double x, double y) {  // the triangle, one pixel wider
    if (y > 17 || y < 1) return false;
    double half = (16 - y) / 14 * 8;  // half the width at height y
    return std::fabs(x - 10) <= (8 - half) + 1.5;
  };
  for (auto [x, y] : ink) EXPECT_TRUE(inside(x + 0.5, y + 0.5)) << x << "," << y;
  EXPECT_TRUE(ink.count({10, 12}));
  EXPECT_TRUE(ink.count({4, 15}));
  EXPECT_FALSE(ink.count({3, 5}));
}

TEST_F(TrueTypeEngine, ACellWithoutPixelsIsAnEmptyGlyph) {
  ASSERT_EQ(Faces().size(), 1u);
  void *c = Context(10, 20, 0);
  DWORD result;
  std::vector<BYTE> data = Glyph(t.getGlyphBitmap, c, '`', &result);
  EXPECT_EQ(result, ZrGlyphResult(ZR_GLYPHBITMAP_SLACK));
  GlyphBitmap g;
  memcpy(&g, data.data(), sizeof g);
  EXPECT_EQ(g.info.width, 0);
  EXPECT_TRUE(Heard(13403).empty());
}

TEST_F(TrueTypeEngine, BitmapRequestsWithoutASizeAreRefused) {
  ASSERT_EQ(Faces().size(), 1u);
  for (auto [w, h] : {std::pair{0, 20}, {-3, 20}, {10, 0}, {10, -20}}) {
    host.Clear();
    void *c = Context(w, h, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(t.getGlyphBitmap(c, 'A', nullptr), 0u) << w << "x" << h;
    EXPECT_EQ(Heard(13409).size(), 1u) << w << "x" << h;
  }
}

// Each failure of the graphics interface or of memory is reported with its
// message and fails the request; the next request tries again. The fonts
// of glyph requests are made on a context's first glyph of each kind.
TEST_F(TrueTypeEngine, FailuresAreReportedAndRetried) {
  ASSERT_EQ(Faces().size(), 1u);
  enum Request { kMetrics, kBitmap, kOutline };
  struct Case {
    int kind;
    UINT id;
    Request request;
    int skip;  // calls of the kind that succeed first
  } cases[] = {
      {ZRTEST_FAIL_GDI_CREATEFONT, 10401, kMetrics, 0},
      {ZRTEST_FAIL_GDI_CREATEDC, 10400, kMetrics, 0},
      {ZRTEST_FAIL_GDI_SELECTFONT, 10402, kMetrics, 0},
      {ZRTEST_FAIL_GDI_OUTLINEMETRICS, 10405, kMetrics, 1},  // the fetch after the size query
      {ZRTEST_FAIL_GDI_CREATEFONT, 10401, kBitmap, 0},
      {ZRTEST_FAIL_GDI_CREATEDC, 10400, kBitmap, 0},
      {ZRTEST_FAIL_GDI_SELECTFONT, 10402, kBitmap, 0},
      {ZRTEST_FAIL_GDI_CREATEDIBITMAP, 13403, kBitmap, 0},
      {ZRTEST_FAIL_GDI_SELECTBITMAP, 10403, kBitmap, 0},
      {ZRTEST_FAIL_GDI_TEXTOUT, 10404, kBitmap, 0},
      {ZRTEST_FAIL_GDI_CREATEFONT, 10401, kOutline, 0},
      {ZRTEST_FAIL_GDI_CREATEDC, 10400, kOutline, 0},
      {ZRTEST_FAIL_GDI_SELECTFONT, 10402, kOutline, 0},
      {ZRTEST_FAIL_HEAP, 13403, kOutline, 0},  // the outline's room
  };
  for (const Case &k : cases) {
    // A fresh engine for each case: metric tables are built once.
    t.destroyInstance(inst);
    lib.Unload();
    ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    inst = t.createInstance(&info);
    ASSERT_EQ(Faces().size(), 1u);
    FontRequest request{96, 96, 10, 20, 0, 0, 0};
    void *c = t.openFontContext(inst, &request);
    ASSERT_NE(c, nullptr);
    FontMetrics m;
    if (k.request != kMetrics) {
      ASSERT_EQ(t.getFontMetrics(inst, 0, &m), 1u);
    }
    auto ask = [&]() -> DWORD {
      switch (k.request) {
        case kMetrics:
          return t.getFontMetrics(inst, 0, &m);
        case kBitmap:
          return t.getGlyphBitmap(c, 'A', nullptr);
        case kOutline:
          return t.getGlyphOutline(c, 'A', nullptr);
      }
      return 0;
    };
    host.Clear();
    ZrTestFailCalls(k.kind, k.skip, 1);
    EXPECT_EQ(ask(), 0u) << k.id << " " << k.request;
    std::vector<Report> r = Heard(static_cast<WORD>(k.id));
    ASSERT_EQ(r.size(), 1u) << k.id << " " << k.request;
    EXPECT_EQ(Kind(r[0]), ZRMSG_FAILURE) << k.id;
    if (k.id == 10405) {
      EXPECT_EQ(r[0].text, "Can't get TrueType metrics.\r\nTypeface: ZrTest Sans");
    }
    if (k.id == 10404) {
      EXPECT_EQ(r[0].text, "Can't generate TrueType (65) bitmap.\r\nTypeface: ZrTest Sans");
    }
    ZrTestFailCalls(k.kind, 0, 0);
    EXPECT_EQ(Faces().size(), 1u);
    host.Clear();
    if (k.request == kMetrics) {
      EXPECT_EQ(ask(), 1u) << k.id;
    } else {
      EXPECT_NE(ask(), 0u) << k.id << " " << k.request;
      // Another code in the same context: the kept font serves it.
      EXPECT_NE(k.request == kBitmap ? t.getGlyphBitmap(c, 'D', nullptr) : t.getGlyphOutline(c, 'D', nullptr), 0u)
          << k.id << " " << k.request;
    }
    EXPECT_TRUE(host.Texts().empty()) << k.id << " " << k.request;
    t.closeFontContext(c);
  }
}

// A glyph bitmap is delivered up to 65,535 bytes: "A", as wide as its
// cell is high, fits at 711 pixels and is refused at 712 with a warning
// that says why.
TEST_F(TrueTypeEngine, ABitmapTooLargeToDeliverIsRefusedSayingWhy) {
  ASSERT_EQ(Faces().size(), 1u);
  struct Case {
    LONG height;
    DWORD result;
  } cases[] = {
      {711, ZrGlyphResult(static_cast<DWORD>(ZrGlyphBitmapReportedSize(712, 711)))},
      {712, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.height);
    host.Clear();
    void *c = Context(356, k.height, 0);
    ASSERT_NE(c, nullptr);
    DWORD result;
    Glyph(t.getGlyphBitmap, c, 'A', &result);
    EXPECT_EQ(result, k.result);
    std::vector<Report> r = Heard(10410);
    ASSERT_EQ(r.size(), k.result ? 0u : 1u);
    if (r.empty()) continue;
    EXPECT_EQ(Kind(r[0]), ZRMSG_FAILURE);
    EXPECT_EQ(r[0].text, "TrueType (65) glyph bitmap too large (>64K bytes).\r\nTypeface: ZrTest Sans");
    EXPECT_TRUE(Heard(10404).empty());
  }
}

// A context's fonts and their memory DCs live while it is open, serve
// every glyph of their kind, and are deleted when it closes, whether by
// its caller or with its instance.
TEST_F(TrueTypeEngine, AContextsFontsGoWithIt) {
  ASSERT_EQ(Faces().size(), 1u);
  for (bool byInstance : {false, true}) {
    FontRequest request{96, 96, 10, 20, 0, 0, 0};
    void *c = t.openFontContext(inst, &request);
    ASSERT_NE(c, nullptr);
    CharMetrics unused;
    ASSERT_EQ(t.getCharMetrics(inst, 0, 'A', &unused), 1);  // the metric table's own font comes and goes
    int fonts = ZrTestCallCount(ZRTEST_FAIL_GDI_CREATEFONT), dcs = ZrTestCallCount(ZRTEST_FAIL_GDI_CREATEDC);
    ZrTestTraceGdi(TRUE);
    for (WORD code : {'A', 'D', 'A', 'M'}) {
      EXPECT_NE(t.getGlyphBitmap(c, code, nullptr), 0u) << code;
      EXPECT_NE(t.getGlyphOutline(c, code, nullptr), 0u) << code;
    }
    EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_CREATEFONT), fonts + 2);
    EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_CREATEDC), dcs + 2);
    // The fonts selected, and the DCs they were selected into.
    std::set<HGDIOBJ> made;
    for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
      const ZrGdiCall *call = ZrTestGdiCall(i);
      if (strcmp(call->name, "SelectObject") != 0) continue;
      HGDIOBJ object = reinterpret_cast<HGDIOBJ>(call->args[0]);
      if (GetObjectType(object) == OBJ_FONT) made.insert(object);
      made.insert(call->dc);
    }
    ZrTestTraceGdi(FALSE);
    ASSERT_EQ(made.size(), 4u);
    for (HGDIOBJ o : made) EXPECT_NE(GetObjectType(o), 0u);
    if (byInstance) {
      t.destroyInstance(inst);
      inst = t.createInstance(&info);
      ASSERT_NE(inst, nullptr);
    } else {
      EXPECT_EQ(t.closeFontContext(c), 1);
    }
    for (HGDIOBJ o : made) EXPECT_EQ(GetObjectType(o), 0u) << byInstance;
  }
}

TEST_F(TrueTypeEngine, AnOldSystemHasNoFaces) {
  t.destroyInstance(inst);
  lib.Unload();
  ZrTestSetVersion(3, 9);
  ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
  memcpy(&t, lib.table.data(), sizeof t);
  inst = t.createInstance(&info);
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 0u);
  t.destroyInstance(inst);
  inst = nullptr;
  lib.Unload();
  ZrTestSetVersion(4, 0);
}

TEST_F(TrueTypeEngine, NoTrueTypeFontsListNothingAndAskAgain) {
  TempDir empty;
  t.destroyInstance(inst);
  lib.Unload();
  ZrTestSetFontDirectory(empty.path().c_str());
  ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
  memcpy(&t, lib.table.data(), sizeof t);
  inst = t.createInstance(&info);
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 0u);
  ZrTestSetFontDirectory(kFonts.c_str());
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 64u);
}

}  // namespace

// The engine over the DejaVu faces: its glyph bitmaps of every code at a
// range of sizes, widths and escapements, each record whole (its size, its
// header and its bits), folded into one hash. The hash is that of the
// bitmaps as the engine first made them: a faster way of making them must
// make the same bitmaps.
class TrueTypeEngineDejaVu : public TrueTypeEngine {
 protected:
  std::string Folder() const override { return "/usr/share/fonts/truetype/dejavu"; }
  WORD Face(const char *name) {
    for (const TypefaceRecord &f : Faces())
      if (strcmp(f.name, name) == 0) return f.index;
    return ZRT_NOMATCH;
  }
};

TEST_F(TrueTypeEngineDejaVu, GlyphBitmapsAreThoseTheEngineFirstMade) {
  uint64_t hash = 14695981039346656037ull;
  auto fold = [&hash](const void *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const BYTE *>(bytes)[i]) * 1099511628211ull;
  };
  int glyphs = 0;
  for (const char *name : {"DejaVu Sans", "DejaVu Serif"}) {
    const WORD face = Face(name);
    ASSERT_NE(face, ZRT_NOMATCH) << name;
    for (LONG height : {9, 13, 16, 24, 37, 60})
      for (LONG width : {height * 2 / 5, height / 2 + 1})
        for (LONG escapement : {0, 300, 900}) {
          void *c = Context(width, height, escapement, face);
          ASSERT_NE(c, nullptr) << name << " " << height << " " << width << " " << escapement;
          for (WORD code = 32; code < 256; ++code) {
            const DWORD size = t.getGlyphBitmap(c, code, nullptr);
            std::vector<BYTE> data(size >> 16);
            if (size != 0) {
              ASSERT_EQ(t.getGlyphBitmap(c, code, data.data()), size);
            }
            fold(&size, sizeof size);
            fold(data.data(), data.size());
            glyphs += size != 0;
          }
        }
  }
  EXPECT_GT(glyphs, 2 * 6 * 2 * 3 * 190);
  EXPECT_EQ(hash, 0x640b961dcb49903dull) << std::hex << hash;
}

// The engine over a folder of fonts it must not trust (make_hostile.py):
// files that hold no font, and faces whose metrics are unsound.
// The engine over a folder of fonts that a script of the tests makes once
// for the suite (MakeFonts writes them into the folder it is given).
template <int (*MakeFonts)(const std::string &folder, std::string *out)>
class TrueTypeEngineOver : public TrueTypeEngine {
 protected:
  static void SetUpTestSuite() {
    folder = new TempDir;
    std::string out;
    ASSERT_EQ(MakeFonts(folder->path(), &out), 0) << out;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  std::string Folder() const override { return folder->path(); }
  static inline TempDir *folder = nullptr;
};

int MakeFamilies(const std::string &folder, std::string *out) {
  return zrtest::MakeFonts("platform/tests/fixtures/make_families.py", folder, out);
}
int MakeMetrics(const std::string &folder, std::string *out) {
  return zrtest::MakeFonts("type/truetype/tests/fixtures/make_metrics.py", folder, out);
}

using TrueTypeEngineHostile = TrueTypeEngineOver<hostile::MakeFonts>;

// A file that holds no font is passed over with a warning that names it
// and says why; a face whose average width is negative is passed over as
// one without an average width is, and so is one whose cell is 149 ems
// high (16 units to the em under the ascent and descent of a face of 2048),
// whose text no size can show.
TEST_F(TrueTypeEngineHostile, PassesOverWhatItCannotTrustAndSaysSo) {
  std::vector<std::string> names;
  for (const TypefaceRecord &f : Faces()) {
    names.push_back(f.name);
    EXPECT_GT(f.aspect, 0) << f.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ZrGood Sans"}));
  std::vector<Report> bad = Heard(10407);
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].text, "TrueType metrics are bad for typeface: ZrNegative Sans Regular");
  EXPECT_EQ(bad[1].text, "TrueType metrics are bad for typeface: ZrTiny Sans Regular");
  std::vector<Report> heard = Heard(10409);
  ASSERT_EQ(heard.size(), std::size(hostile::kPassedOver));
  for (size_t i = 0; i < heard.size(); ++i) {
    const hostile::PassedOver &p = hostile::kPassedOver[i];
    EXPECT_EQ(heard[i].text, "Font file passed over: " + *folder / p.file + ": " + p.why);
    EXPECT_EQ(Kind(heard[i]), ZRMSG_WARNING);
    EXPECT_EQ(heard[i].sourceModule, "ttpinter");
  }
}

// The engine over families whose names do not fit a face name
// (make_families.py): each family is listed once, under the name the
// system enumerates it by, and each face is its own font.
using TrueTypeEngineFamilies = TrueTypeEngineOver<MakeFamilies>;

TEST_F(TrueTypeEngineFamilies, ListsEachFamilyOnceUnderANameThatFits) {
  struct Case {
    const char *name;
    LONG advance;  // of "A", in the face's 1000 units
  } cases[] = {
      {"ZrSerif Nyiakeng Puachue Hmong", 800},
      {"ZrShared Family Name Of 31 Char", 600},
      {"ZrShared Family Name Of 31 Ch~2", 700},
      {"ZrShared Short", 900},
  };
  std::vector<TypefaceRecord> faces = Faces();
  ASSERT_EQ(faces.size(), std::size(cases));
  for (size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(faces[i].name, cases[i].name);
    CharMetrics a;
    ASSERT_EQ(t.getCharMetrics(inst, static_cast<WORD>(i), 'A', &a), 1);
    EXPECT_EQ(a.advance, cases[i].advance);
    // The outline is the face's own: its triangle spans the advance less
    // 100 units.
    void *c = Context(0, 0, 0, static_cast<WORD>(i));
    ASSERT_NE(c, nullptr);
    DWORD result;
    std::vector<BYTE> data = Glyph(t.getGlyphOutline, c, 'A', &result);
    ASSERT_EQ(result, ZrGlyphResult(ZrGlyphOutlineSize(1, 4)));
    float points[8];
    memcpy(points, data.data() + 2 + 4, sizeof points);
    EXPECT_EQ(points[4] - points[0], static_cast<float>(cases[i].advance - 100));
  }
  EXPECT_TRUE(Heard(10407).empty());
}

// The engine over faces of hostile metrics (make_metrics.py): each face is
// either listed with metrics that draw its text or passed over with
// warning 10407, which names it.
using TrueTypeEngineMetrics = TrueTypeEngineOver<MakeMetrics>;

TEST_F(TrueTypeEngineMetrics, EachFaceIsDrawnOrPassedOverWithAWord) {
  struct Case {
    const char *name;
    bool listed;
  } cases[] = {
      {"Sound", true},
      {"Cell Zero", false},        // no cell
      {"Ascent Zero", false},      // the baseline at the cell's top edge
      {"Descent Zero", true},      //
      {"Negative Hhea", true},     // the cell is the win ascent and descent
      {"Huge Em", true},           //
      {"Huge Em Average", false},  // an aspect of 16384
      {"Average One", false},      // an aspect of 1000
      {"Wide Average", false},     // an aspect of 1/30
      {"Tall Cell", false},        // a cell of 149 ems
      {"Short Cell", false},       // a cell of 1/20 em
  };
  const std::vector<TypefaceRecord> faces = Faces();
  std::set<std::string> listed, said;
  for (const TypefaceRecord &f : faces) listed.insert(f.name);
  for (const Report &r : Heard(10407)) {
    EXPECT_EQ(Kind(r), ZRMSG_WARNING);
    said.insert(r.text);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("ZrMetrics ") + c.name;
    EXPECT_EQ(listed.count(name), c.listed ? 1u : 0u);
    EXPECT_EQ(said.count("TrueType metrics are bad for typeface: " + name + " Regular"), c.listed ? 0u : 1u);
  }
  // A listed face draws "A" 40 pixels to the cell at its natural width, as
  // a glyph bitmap with ink and as an outline of one contour.
  for (WORD i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(faces[i].name);
    const LONG width = std::lround(40 / faces[i].aspect);
    EXPECT_GE(width, 1);
    void *c = Context(width, 40, 0, i);
    ASSERT_NE(c, nullptr);
    DWORD result;
    std::vector<BYTE> bitmap = Glyph(t.getGlyphBitmap, c, 'A', &result);
    ASSERT_NE(result, 0u);
    EXPECT_GT(Ink(bitmap).size(), 100u);
    std::vector<BYTE> outline = Glyph(t.getGlyphOutline, c, 'A', &result);
    ASSERT_GE(outline.size(), 2u);
    EXPECT_EQ(outline[0] | outline[1] << 8, 1);
  }
}
