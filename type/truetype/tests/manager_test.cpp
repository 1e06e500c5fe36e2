// The TrueType engine under the typeface manager, as the imaging system
// reaches it: the DejaVu faces with the metrics their files hold (read
// independently with fontTools), and glyphs kept in the glyph cache.

#include <gtest/gtest.h>
#include <string.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "zrtest.h"
#include "zrtype.h"

using namespace zrtest;

namespace {

const std::string kManager = std::string(ZRTEST_BIN_DIR) + "/ZRTYPE32.DLL";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

class TrueTypeManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestSetFontDirectory(kDejaVu.c_str());
    host.SetProfile("Font Engines", "TrueType", "ZFETTP32.DLL");
    ASSERT_TRUE(lib.Load(kManager, "ZRT_INFO", ZRT_VERSION, ZRT_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    info = host.Caller();
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
  }
  void TearDown() override {
    if (inst) t.destroyInstance(inst);
    lib.Unload();
    ZrTestSetFontDirectory(nullptr);
  }
  std::vector<TypefaceRecord> Faces() {
    std::vector<TypefaceRecord> r(t.getTypefaces(inst, nullptr) / 64);
    if (!r.empty()) {
      EXPECT_EQ(t.getTypefaces(inst, r.data()), r.size());
    }
    return r;
  }
  WORD Find(const char *name, WORD weight) {
    for (const TypefaceRecord &f : Faces())
      if (strcmp(f.name, name) == 0 && (f.style & ZRT_WEIGHTMASK) == weight && !(f.style & ZRT_ITALIC)) return f.index;
    return ZRT_NOMATCH;
  }

  RecordingHost host;
  Bound lib;
  ZRT_TABLE t{};
  CallerInfo info{};
  void *inst = nullptr;
};

// fontTools' reading of a font file: "key value" lines.
std::map<std::string, long> ReadWithFontTools(const std::string &file) {
  TempDir dir;
  std::string script = dir.Write("read.py",
                                 "import sys\n"
                                 "from fontTools.ttLib import TTFont\n"
                                 "f = TTFont(sys.argv[1])\n"
                                 "os2, hmtx, cmap = f['OS/2'], f['hmtx'], f.getBestCmap()\n"
                                 "print('upem', f['head'].unitsPerEm)\n"
                                 "print('winAscent', os2.usWinAscent)\n"
                                 "print('winDescent', os2.usWinDescent)\n"
                                 "for c in 'AHoW':\n"
                                 "    print('advance' + c, hmtx[cmap[ord(c)]][0])\n");
  std::string out;
  EXPECT_EQ(RunCommand("/usr/bin/python3 " + script + " " + file, &out), 0) << out;
  std::map<std::string, long> values;
  std::istringstream in(out);
  std::string key;
  long value;
  while (in >> key >> value) values[key] = value;
  return values;
}

TEST_F(TrueTypeManager, ListsTheDejaVuFacesWithTheMetricsOfTheirFiles) {
  WORD sans = Find("DejaVu Sans", ZRT_WEIGHT_NORMAL);
  ASSERT_NE(sans, ZRT_NOMATCH);
  EXPECT_NE(Find("DejaVu Sans", ZRT_WEIGHT_BOLD), ZRT_NOMATCH);
  EXPECT_NE(Find("DejaVu Serif", ZRT_WEIGHT_NORMAL), ZRT_NOMATCH);
  TypefaceRecord r;
  ASSERT_EQ(t.getTypeface(inst, sans, &r), 1);
  EXPECT_EQ(r.style & 0xF000, 0xD000);
  EXPECT_EQ(r.style & ZRT_CHARSETMASK, ZRT_CHARSET_ANSI);

  std::map<std::string, long> file = ReadWithFontTools(kDejaVu + "/DejaVuSans.ttf");
  ASSERT_EQ(file.size(), 7u);
  TypefaceMetrics m;
  ASSERT_EQ(t.getFontMetrics(inst, sans, &m), 1);
  // Measured with a cell height of one em: every length is scaled by the
  // em over the cell height.
  const long em = file["upem"], cell = file["winAscent"] + file["winDescent"];
  auto scaled = [&](long v) { return static_cast<double>(v) * em / cell; };
  EXPECT_EQ(m.emSize, em);
  EXPECT_NEAR(m.ascent, scaled(file["winAscent"]), 1.0);
  EXPECT_NEAR(m.descent, scaled(file["winDescent"]), 1.0);
  for (char c : std::string("AHoW")) {
    EXPECT_NEAR(m.widths[static_cast<BYTE>(c)], scaled(file[std::string("advance") + c]), 1.0) << c;
  }
  EXPECT_EQ(m.obliqueAngle, -150);
  EXPECT_EQ(m.pairCount, 0);
}

// The engine keeps one glyph a context; the manager's cache keeps the rest.
TEST_F(TrueTypeManager, GlyphsComeFromTheCacheOnTheSecondRequest) {
  WORD sans = Find("DejaVu Sans", ZRT_WEIGHT_NORMAL);
  ASSERT_NE(sans, ZRT_NOMATCH);
  FontRequest request{96, 96, 0, 24, 0, sans, 0};
  TypefaceRecord r;
  ASSERT_EQ(t.getTypeface(inst, sans, &r), 1);
  request.width = static_cast<LONG>(24 / r.aspect + 0.5f);
  void *c = t.openFontContext(inst, &request);
  ASSERT_NE(c, nullptr);
  auto fetch = [&](GetGlyphProc slot, BYTE code) {
    DWORD size = slot(c, code, nullptr);
    std::vector<BYTE> data(size >> 16);
    EXPECT_NE(size, 0u) << code;
    if (size) {
      EXPECT_EQ(slot(c, code, data.data()), size);
    }
    return data;
  };
  int renders = ZrTestGlyphRenderCount();
  std::vector<BYTE> a = fetch(t.getGlyphBitmap, 'A');
  fetch(t.getGlyphBitmap, 'B');
  EXPECT_EQ(ZrTestGlyphRenderCount(), renders + 2);
  EXPECT_EQ(fetch(t.getGlyphBitmap, 'A'), a);
  EXPECT_EQ(ZrTestGlyphRenderCount(), renders + 2);

  int outlines = ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE);
  std::vector<BYTE> o = fetch(t.getGlyphOutline, 'o');
  fetch(t.getGlyphOutline, 'p');
  int made = ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE);
  EXPECT_GT(made, outlines);
  EXPECT_EQ(fetch(t.getGlyphOutline, 'o'), o);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_GLYPHOUTLINE), made);
  WORD contours;
  memcpy(&contours, o.data(), 2);
  EXPECT_EQ(contours, 2);  // the bowl of 'o' and its counter
  EXPECT_EQ(t.closeFontContext(c), 1);
}

}  // namespace
