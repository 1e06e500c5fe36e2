// Face names beyond ASCII: the catalogue gives the family, style and full
// names of a face's name records in the ANSI code page, as Windows gives
// them to an ANSI caller, '?' for a character the code page lacks; a font
// asked for by that name is that face.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi_canvas.h"
#include "zrtest.h"

using namespace gditest;

namespace {

int CALLBACK Collect(const LOGFONT *lf, const TEXTMETRIC *, DWORD, LPARAM data) {
  const auto *e = reinterpret_cast<const ENUMLOGFONT *>(lf);
  reinterpret_cast<std::vector<ENUMLOGFONT> *>(data)->push_back(*e);
  return 1;
}

TEST(GdiFaceNames, NamesAreGivenInTheAnsiCodePage) {
  zrtest::TempDir fonts;
  std::string said;
  ASSERT_EQ(zrtest::MakeFonts("platform/tests/fixtures/make_named_faces.py", fonts.path(), &said), 0) << said;
  ZrTestSetFontDirectory(fonts.path().c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<ENUMLOGFONT> listed;
  EnumFontFamilies(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&listed));
  const struct {
    std::string family;  // in cp1252
  } faces[] = {{"Zr \xC4pfel Sans"}, {"Zr \x8Aum \x8Cuvre"}, {"Zr ?mega Sans"}, {"Zr ? Sans"}};
  ASSERT_EQ(listed.size(), std::size(faces));
  for (const auto &f : faces) {
    SCOPED_TRACE(f.family);
    auto found = std::find_if(listed.begin(), listed.end(),
                              [&](const ENUMLOGFONT &e) { return f.family == e.elfLogFont.lfFaceName; });
    ASSERT_NE(found, listed.end());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(found->elfFullName)), f.family + " Regular");
    HFONT font = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, 0, f.family.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    EXPECT_EQ(std::string(face), f.family);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
  ZrTestReset();
}

}  // namespace
