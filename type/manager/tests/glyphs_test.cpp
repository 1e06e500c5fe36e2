// Metrics, font contexts and glyphs of the typeface manager, and which
// glyph requests reach the engine and which the caches answer.

#include "typemgr.h"

using namespace typemgrtest;

namespace {

class Glyphs : public TypeMgr {
 protected:
  void SetUp() override {
    TypeMgr::SetUp();
    TwoEngines();
    host.SetWinIni("ZFETESTB", "Pairs", "3");
    Open();
    ASSERT_EQ(List().size(), 4u);  // A: 0 Alpha, 1 Beta; B: 2 Alpha, 3 Beta
  }
  void *Context(WORD typeface, LONG width = 10, LONG height = 20, LONG escapement = 0) {
    FontRequest rq{};
    rq.width = width;
    rq.height = height;
    rq.escapement = escapement;
    rq.typeface = typeface;
    return t.openFontContext(inst, &rq);
  }
  // Asks the size, then the glyph, as the imaging system does.
  std::vector<BYTE> Glyph(GetGlyphProc slot, void *context, WORD code) {
    DWORD size = slot(context, code, nullptr);
    EXPECT_EQ(size & 0xFFFF, 1u);
    std::vector<BYTE> data(size >> 16);
    EXPECT_EQ(slot(context, code, data.data()), size);
    return data;
  }
  int A(TestEngineCall call) { return Calls("zfetesta.so", call); }
};

TEST_F(Glyphs, FontMetricsAreConvertedForTheCaller) {
  TypefaceMetrics m;
  memset(&m, 0xEE, sizeof m);
  ASSERT_EQ(t.getFontMetrics(inst, 3, &m), 1);
  // Engine B's second face: em 1001, the others 100 (i + 1) + 1.
  EXPECT_EQ(m.emSize, 1001);
  const LONG want[14] = {1001, 201, 301, 401, 501, 601, 701, 801, 901, 1001, 1101, 1201, 1301, 1401};
  LONG got[14];
  memcpy(got, &m, sizeof got);
  EXPECT_EQ(memcmp(got, want, sizeof got), 0);
  EXPECT_EQ(m.defaultChar, 'x');
  EXPECT_EQ(m.breakChar, '-');
  EXPECT_EQ(m.widths[65], 651);
  EXPECT_EQ(m.widths[255], (70000 + 1) & 0xFFFF);  // the low 16 bits
  EXPECT_EQ(m.pairCount, 3);

  PairEntry pairs[4];
  memset(pairs, 0, sizeof pairs);
  ASSERT_EQ(t.getPairs(inst, 3, pairs), 1);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(pairs[i / 8].bytes[i % 8], i + 1);
  EXPECT_EQ(pairs[3].bytes[0], 0);
  // Engine A has no pairs: nothing is copied.
  memset(pairs, 0x77, sizeof pairs);
  ASSERT_EQ(t.getPairs(inst, 0, pairs), 1);
  EXPECT_EQ(pairs[0].bytes[0], 0x77);

  CharMetrics cm{};
  ASSERT_EQ(t.getCharMetrics(inst, 1, 200, &cm), 1);
  EXPECT_EQ(cm.blackBoxWidth, 200u);
  EXPECT_EQ(cm.blackBoxHeight, 201u);
  EXPECT_EQ(cm.left, -200);
  EXPECT_EQ(cm.top, 400);
  EXPECT_EQ(cm.advance, 600);
}

TEST_F(Glyphs, BadParametersAreReported) {
  TypefaceMetrics m;
  CharMetrics cm;
  PairEntry p[1];
  host.Clear();
  struct Case {
    const char *what;
    int result;
  } cases[] = {
      {"metrics of typeface 4", t.getFontMetrics(inst, 4, &m)},
      {"metrics into null", t.getFontMetrics(inst, 0, nullptr)},
      {"char metrics of code 256", t.getCharMetrics(inst, 0, 256, &cm)},
      {"char metrics into null", t.getCharMetrics(inst, 0, 65, nullptr)},
      {"char metrics of typeface 4", t.getCharMetrics(inst, 4, 65, &cm)},
      {"pairs into null", t.getPairs(inst, 0, nullptr)},
      {"pairs of typeface 9", t.getPairs(inst, 9, p)},
      {"a context of typeface 4", Context(4) != nullptr},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, 0) << c.what;
  EXPECT_EQ(Heard(10614).size(), 8u);
  void *c = Context(0);
  host.Clear();
  EXPECT_EQ(t.getGlyphOutline(c, 256, nullptr), 0u);
  EXPECT_EQ(t.getGlyphBitmap(c, 300, nullptr), 0u);
  EXPECT_EQ(Heard(10614).size(), 2u);
  t.closeFontContext(c);
}

TEST_F(TypeMgr, MetricsWaitForTheTypefaceList) {
  TwoEngines();
  Open();
  TypefaceMetrics m;
  host.Clear();
  EXPECT_EQ(t.getFontMetrics(inst, 0, &m), 0);
  EXPECT_EQ(Heard(10614).size(), 1u);
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 4u * 64);
  EXPECT_EQ(t.getFontMetrics(inst, 0, &m), 1);
}

TEST_F(Glyphs, AGlyphIsRenderedOnceAndThenServedFromTheCache) {
  void *first = Context(1);
  ASSERT_NE(first, nullptr);
  std::vector<BYTE> bitmap = Glyph(t.getGlyphBitmap, first, 'Q');
  EXPECT_EQ(bitmap.size(), ZrGlyphBitmapReportedSize(10, 20));
  EXPECT_EQ(A(kCallBitmapSize), 1);
  EXPECT_EQ(A(kCallBitmapData), 1);
  // The size query now hits.
  EXPECT_EQ(t.getGlyphBitmap(first, 'Q', nullptr) >> 16, bitmap.size());
  EXPECT_EQ(A(kCallBitmapSize), 1);

  // A second context of the same face, size and escapement.
  void *second = Context(1);
  EXPECT_EQ(Glyph(t.getGlyphBitmap, second, 'Q'), bitmap);
  EXPECT_EQ(A(kCallBitmapSize), 1);
  EXPECT_EQ(A(kCallBitmapData), 1);

  // Another height misses the bitmap cache; outlines do not depend on it.
  std::vector<BYTE> outline = Glyph(t.getGlyphOutline, first, 'Q');
  EXPECT_EQ(A(kCallOutlineData), 1);
  void *taller = Context(1, 10, 30);
  EXPECT_EQ(Glyph(t.getGlyphBitmap, taller, 'Q').size(), ZrGlyphBitmapReportedSize(10, 30));
  EXPECT_EQ(A(kCallBitmapData), 2);
  EXPECT_EQ(Glyph(t.getGlyphOutline, taller, 'Q'), outline);
  EXPECT_EQ(A(kCallOutlineSize), 1);
  EXPECT_EQ(A(kCallOutlineData), 1);

  // So do another width and another escapement; another face misses both.
  void *wider = Context(1, 11, 20);
  void *turned = Context(1, 10, 20, 900);
  void *other = Context(0);
  Glyph(t.getGlyphBitmap, wider, 'Q');
  Glyph(t.getGlyphBitmap, turned, 'Q');
  EXPECT_EQ(A(kCallBitmapData), 4);
  Glyph(t.getGlyphOutline, other, 'Q');
  EXPECT_EQ(A(kCallOutlineData), 2);
  for (void *c : {first, second, taller, wider, turned, other}) EXPECT_EQ(t.closeFontContext(c), 1);

  // The caches outlive the contexts.
  void *later = Context(1);
  Glyph(t.getGlyphBitmap, later, 'Q');
  EXPECT_EQ(A(kCallBitmapData), 4);
  t.closeFontContext(later);
}

// The code is part of both keys: each code is rendered once and comes back
// as its own glyph, from the engine and then from the cache.
TEST_F(Glyphs, EachCodeIsKeptAsItsOwnGlyph) {
  void *c = Context(1);
  ASSERT_NE(c, nullptr);
  const WORD codes[] = {'Q', 'R', 'S'};
  std::vector<std::vector<BYTE>> outlines, bitmaps;
  for (WORD code : codes) {
    outlines.push_back(Glyph(t.getGlyphOutline, c, code));
    bitmaps.push_back(Glyph(t.getGlyphBitmap, c, code));
  }
  EXPECT_EQ(A(kCallOutlineData), 3);
  EXPECT_EQ(A(kCallBitmapData), 3);
  for (size_t i = 1; i < outlines.size(); ++i) {
    EXPECT_NE(outlines[i], outlines[0]) << codes[i];
    EXPECT_NE(bitmaps[i], bitmaps[0]) << codes[i];
  }
  for (size_t i = 0; i < outlines.size(); ++i) {
    EXPECT_EQ(Glyph(t.getGlyphOutline, c, codes[i]), outlines[i]) << codes[i];
    EXPECT_EQ(Glyph(t.getGlyphBitmap, c, codes[i]), bitmaps[i]) << codes[i];
  }
  EXPECT_EQ(A(kCallOutlineData), 3);
  EXPECT_EQ(A(kCallBitmapData), 3);
  EXPECT_EQ(t.closeFontContext(c), 1);
}

TEST_F(Glyphs, ASizeQueryThatMissesStoresNothing) {
  void *c = Context(0);
  DWORD size = t.getGlyphOutline(c, 'm', nullptr);
  EXPECT_EQ(t.getGlyphOutline(c, 'm', nullptr), size);
  EXPECT_EQ(A(kCallOutlineSize), 2);
  std::vector<BYTE> data(size >> 16);
  EXPECT_EQ(t.getGlyphOutline(c, 'm', data.data()), size);
  EXPECT_EQ(t.getGlyphOutline(c, 'm', nullptr), size);
  EXPECT_EQ(A(kCallOutlineSize), 2);
  EXPECT_EQ(A(kCallOutlineData), 1);
  t.closeFontContext(c);
}

TEST_F(Glyphs, AGlyphTheEngineCannotMakeIsNotStored) {
  host.SetWinIni("ZFETESTA", "FailCode", "66");
  void *c = Context(0);
  std::vector<BYTE> buffer(4096);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.getGlyphBitmap(c, 'B', buffer.data()), 0u);
    EXPECT_EQ(t.getGlyphOutline(c, 'B', buffer.data()), 0u);
  }
  EXPECT_EQ(A(kCallBitmapData), 2);
  EXPECT_EQ(A(kCallOutlineData), 2);
  t.closeFontContext(c);
}

// A context that cannot be had, the manager's own or the engine's, is no
// context: nothing of it is left open for the instance to close later.
TEST_F(Glyphs, AContextThatCannotBeMadeLeavesNothingOpen) {
  struct Case {
    const char *what;
    int skip;   // allocations that succeed first: the manager's record, then the engine's
    int opens;  // the engine's open calls it makes
  } cases[] = {{"the manager's record", 0, 0}, {"the engine's context", 1, 1}};
  for (const Case &c : cases) {
    int opens = A(kCallOpen);
    host.Clear();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, c.skip, 1);
    EXPECT_EQ(Context(0), nullptr) << c.what;
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    EXPECT_EQ(A(kCallOpen), opens + c.opens) << c.what;
    EXPECT_TRUE(Heard(10614).empty()) << c.what;
  }
  void *ok = Context(0);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(t.closeFontContext(ok), 1);
  host.Clear();
  Close();
  EXPECT_TRUE(Heard(10613).empty());
}

TEST_F(Glyphs, AContextClosedTwiceShowsTheBox) {
  void *c = Context(2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(t.closeFontContext(c), 1);
  int stranger[32] = {0x4346};
  for (void *bad : {c, static_cast<void *>(stranger)}) {
    int boxes = ZrTestMessageBoxCount();
    EXPECT_EQ(t.closeFontContext(bad), 0);
    EXPECT_EQ(t.getGlyphBitmap(bad, 65, nullptr), 0u);
    EXPECT_EQ(t.getGlyphOutline(bad, 65, nullptr), 0u);
    ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 3);
    EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Invalid Type Manager Font Context handle");
    EXPECT_STREQ(ZrTestMessageBox(boxes)->caption, "Error");
  }
  EXPECT_EQ(Calls("zfetestb.so", kCallClose), 1);
}

TEST_F(Glyphs, DestroyClosesTheContextsLeftOpen) {
  void *a = Context(0);
  void *b = Context(1);
  ASSERT_TRUE(a && b);
  HMODULE engine = LoadLibrary((kTestBin + "/zfetesta.so").c_str());  // keeps the counters
  host.Clear();
  Close();
  auto notes = Heard(10613);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].flags, ZRMSG_INFO | ZRMSG_TEXT);
  EXPECT_EQ(notes[0].text, "Font context not properly closed");
  EXPECT_EQ(notes[0].sourceModule, "zrtcom");
  EXPECT_EQ(Calls("zfetesta.so", kCallClose), 2);
  FreeLibrary(engine);
}

// Closing an instance closes its own contexts left open, however they lie
// among the contexts of another instance, and leaves the other's working.
TEST_F(Glyphs, DestroyClosesOnlyItsOwnContexts) {
  struct Case {
    const char *what;
    std::vector<int> owners;     // of each context in the order opened: 0 this instance, 1 the other
    std::vector<size_t> byHand;  // contexts closed before this instance is destroyed
  } cases[] = {
      {"interleaved", {0, 1, 0, 1, 0}, {}},        {"its newest closed first", {0, 0, 1, 0}, {3}},
      {"its oldest closed first", {0, 1, 0}, {0}}, {"one between closed first", {0, 0, 0}, {1}},
      {"all closed first", {0, 1, 0}, {0, 2}},     {"none of its own", {1, 1}, {}},
  };
  HMODULE engine = LoadLibrary((kTestBin + "/zfetesta.so").c_str());  // keeps the counters
  for (const Case &c : cases) {
    if (inst == nullptr) {
      Open();
      ASSERT_EQ(List().size(), 4u);  // the list goes with the last instance
    }
    CallerInfo otherCaller = host.Caller("Other");
    void *other = t.createInstance(&otherCaller);
    ASSERT_NE(other, nullptr) << c.what;
    void *const owners[] = {inst, other};
    std::vector<void *> contexts;
    for (int owner : c.owners) {
      FontRequest rq{};
      rq.width = 10;
      rq.height = 20;
      contexts.push_back(t.openFontContext(owners[owner], &rq));
      ASSERT_NE(contexts.back(), nullptr) << c.what;
    }
    std::vector<bool> open(contexts.size(), true);
    for (size_t i : c.byHand) {
      EXPECT_EQ(t.closeFontContext(contexts[i]), 1) << c.what;
      open[i] = false;
    }
    size_t left[2] = {0, 0};
    for (size_t i = 0; i < contexts.size(); ++i) left[c.owners[i]] += open[i];

    int closes = A(kCallClose);
    host.Clear();
    Close();
    EXPECT_EQ(Heard(10613).size(), left[0]) << c.what;
    EXPECT_EQ(A(kCallClose), closes + static_cast<int>(left[0])) << c.what;
    for (size_t i = 0; i < contexts.size(); ++i) {
      if (!open[i]) continue;
      if (c.owners[i] == 0) {
        int boxes = ZrTestMessageBoxCount();
        EXPECT_EQ(t.getGlyphOutline(contexts[i], 65, nullptr), 0u) << c.what << " context " << i;
        EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1) << c.what << " context " << i;
      } else {
        EXPECT_NE(t.getGlyphOutline(contexts[i], 65, nullptr), 0u) << c.what << " context " << i;
      }
    }
    host.Clear();
    EXPECT_EQ(t.destroyInstance(other), 1) << c.what;
    EXPECT_EQ(Heard(10613).size(), left[1]) << c.what;
    EXPECT_EQ(A(kCallClose), closes + static_cast<int>(left[0] + left[1])) << c.what;
  }
  FreeLibrary(engine);
}

}  // namespace
