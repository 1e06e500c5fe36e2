// A face of 16 units to the em whose ascent and descent are those of a
// face of 2048 (make_hostile.py's ZrTiny Sans), sized by a cell height of
// 16 pixels: the cell is shared out by its ascent and descent, both
// positive, where the em it leaves is below a pixel.

#include <gtest/gtest.h>

#include <string>

#include "win/test.h"
#include "win/win.h"
#include "zrtest.h"

namespace {

TEST(GdiTinyEm, ACellHeightKeepsTheMetricsPositive) {
  zrtest::TempDir folder;
  std::string out;
  ASSERT_EQ(zrtest::MakeFonts("type/truetype/tests/fixtures/make_hostile.py", folder.path(), &out), 0) << out;
  ZrTestSetFontDirectory(folder.path().c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, 0, "ZrTiny Sans");
  HGDIOBJ old = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  GetTextFace(dc, sizeof face, face);
  EXPECT_STREQ(face, "ZrTiny Sans");
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent, 13);  // 16 x 1901 / 2384
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_GE(tm.tmInternalLeading, 0);
  EXPECT_GE(tm.tmExternalLeading, 0);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  ZrTestReset();
}

}  // namespace
