// The typeface manager with the symbol engine and the glyph cache library,
// all found the way a host finds them: a stroke face from the Hershey
// fixture, end to end.

#include <fstream>

#include "glyph/glyph.h"
#include "symbuild.h"
#include "typemgr.h"

using namespace typemgrtest;

namespace {

TEST_F(TypeMgr, DrawsHersheyStrokesThroughTheSymbolEngine) {
  host.SetProfile(kEngines, "Symbol", "ZFESYM32.DLL");
  host.SetProfile("Typefaces,ZFESYM", "%SymbolPath", (host.windowsDirectory() + "/").c_str());
  host.SetProfile("Typefaces,ZFESYM", "Hershey Sans", "futural");
  std::ofstream(host.Path("futural.sym"), std::ios::binary) << zrtest::ReadFile(symtest::kFixtures + "/futural.sym");
  Open();

  std::vector<TypefaceRecord> faces = List();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_STREQ(faces[0].name, "Hershey Sans");
  EXPECT_EQ(faces[0].style, 0x6104);
  TypefaceRecord request{};
  strcpy(request.name, "hershey sans");
  EXPECT_EQ(t.matchTypeface(inst, &request), 0);

  TypefaceMetrics m;
  ASSERT_EQ(t.getFontMetrics(inst, 0, &m), 1);
  EXPECT_EQ(m.ascent, 25);  // the tallest stroke reaches above the capitals
  EXPECT_EQ(m.descent, 7);
  EXPECT_EQ(m.emSize, m.ascent + m.descent);

  FontRequest rq{};
  void *c = t.openFontContext(inst, &rq);
  ASSERT_NE(c, nullptr);
  std::vector<symtest::HersheyGlyph> glyphs =
      symtest::ReadHershey(zrtest::ReadFile(symtest::kFixtures + "/futural.jhf"));
  for (int round = 0; round < 2; ++round) {  // the second from the cache
    DWORD size = t.getGlyphOutline(c, 'R', nullptr);
    ASSERT_NE(size, 0u);
    std::vector<BYTE> data(size >> 16);
    ASSERT_EQ(t.getGlyphOutline(c, 'R', data.data()), size);
    std::vector<OutlinePath> paths;
    ASSERT_TRUE(ReadGlyphOutline(data.data(), data.size(), OutlineLayout::kStroke, paths));
    const symtest::HersheyGlyph &g = glyphs['R' - 32];
    ASSERT_EQ(paths.size(), g.strokes.size());
    for (size_t s = 0; s < paths.size(); ++s) {
      ASSERT_EQ(paths[s].size(), g.strokes[s].size());
      for (size_t k = 0; k < paths[s].size(); ++k) {
        EXPECT_EQ(paths[s][k].x, g.strokes[s][k].x);
        EXPECT_EQ(paths[s][k].y, g.strokes[s][k].y);
      }
    }
  }
  EXPECT_EQ(t.getGlyphBitmap(c, 'R', nullptr), 0u);
  EXPECT_EQ(t.closeFontContext(c), 1);
}

}  // namespace
