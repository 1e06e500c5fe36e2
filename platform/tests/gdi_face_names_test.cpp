// Face names of families whose names do not fit a LOGFONT's 31 characters
// (make_families.py's fonts): each family is enumerated once under a name
// that fits, and that name reaches it through enumeration and the mapper.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"
#include "zrtest.h"

namespace {

using zrtest::TempDir;

// The advance of "A" in each font, in its 1000 units.
struct Family {
  const char *faceName;  // as enumerated
  int advance;
};
constexpr Family kFamilies[] = {
    {"ZrSerif Nyiakeng Puachue Hmong", 800},   // 33 characters: its first 31, the blank after them dropped
    {"ZrShared Family Name Of 31 Char", 600},  // the first of two sharing 31 characters
    {"ZrShared Family Name Of 31 Ch~2", 700},  // the second
    {"ZrShared Short", 900},
};

class FaceNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempDir;
    std::string out;
    ASSERT_EQ(zrtest::MakeFonts("platform/tests/fixtures/make_families.py", folder->path(), &out), 0) << out;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    ZrTestSetFontDirectory(folder->path().c_str());
    dc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(dc);
    ZrTestReset();
  }
  // The face name and the advance of "A" (in units of a 1000-pixel em) of
  // the face the mapper gives `name`.
  std::pair<std::string, int> Mapped(const char *name) {
    HFONT font = CreateFont(-1000, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, 0, name);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    INT width = 0;
    GetCharWidth(dc, 'A', 'A', &width);
    SelectObject(dc, old);
    DeleteObject(font);
    return {face, width};
  }
  static TempDir *folder;
  HDC dc = nullptr;
};
TempDir *FaceNames::folder = nullptr;

struct Seen {
  std::vector<std::string> names;
  std::vector<std::string> fullNames;
};

int CALLBACK Collect(const LOGFONT *lf, const TEXTMETRIC *, DWORD, LPARAM data) {
  auto *s = reinterpret_cast<Seen *>(data);
  s->names.push_back(lf->lfFaceName);
  s->fullNames.push_back(reinterpret_cast<const char *>(reinterpret_cast<const ENUMLOGFONT *>(lf)->elfFullName));
  return 1;
}

TEST_F(FaceNames, EachFamilyIsEnumeratedOnceUnderANameThatFits) {
  Seen all;
  EnumFontFamilies(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&all));
  std::vector<std::string> expected;
  for (const Family &f : kFamilies) expected.push_back(f.faceName);
  EXPECT_EQ(all.names, expected);
  for (const std::string &name : all.names) EXPECT_LE(name.size(), 31u) << name;
}

// Each name enumerates its own face and maps to it; the mapper and
// enumeration take a name as a LOGFONT holds it (its first 31 characters,
// without the blanks that end them) and ignore letter case.
TEST_F(FaceNames, EachNameReachesItsOwnFace) {
  struct Case {
    const char *asked;
    const Family &family;
  } cases[] = {
      {"ZrSerif Nyiakeng Puachue Hmong", kFamilies[0]},
      {"ZrSerif Nyiakeng Puachue Hmong XY", kFamilies[0]},
      {"zrserif nyiakeng puachue hmong", kFamilies[0]},
      {"ZrShared Family Name Of 31 Char", kFamilies[1]},
      {"ZrShared Family Name Of 31 Chars Alpha", kFamilies[1]},
      {"ZRSHARED FAMILY NAME OF 31 CH~2", kFamilies[2]},
      {"ZrShared Family Name Of 31 Ch~2", kFamilies[2]},
      {"ZrShared Short", kFamilies[3]},
      // The second family's whole name is cut to the first one's face name.
      {"ZrShared Family Name Of 31 Chars Beta", kFamilies[1]},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    Seen one;
    EnumFontFamilies(dc, c.asked, Collect, reinterpret_cast<LPARAM>(&one));
    ASSERT_EQ(one.names, std::vector<std::string>{c.family.faceName});
    const auto [face, advance] = Mapped(c.asked);
    EXPECT_EQ(face, c.family.faceName);
    EXPECT_EQ(advance, c.family.advance);
  }
  // The full name of each face is the font's own.
  Seen beta;
  EnumFontFamilies(dc, "ZrShared Family Name Of 31 Ch~2", Collect, reinterpret_cast<LPARAM>(&beta));
  EXPECT_EQ(beta.fullNames, std::vector<std::string>{"ZrShared Family Name Of 31 Chars Beta Regular"});
}

}  // namespace
