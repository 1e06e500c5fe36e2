// zrhost import with the default profile: .wmf and .clp files go to the
// metafile filter, and --picture draws what it sends.

#include <ctype.h>
#include <gtest/gtest.h>

#include "zrtest.h"

namespace {

class ZrhostImport : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("zrhost.ini", zrtest::ReadFile(std::string(ZRTEST_SOURCE_DIR) + "/scripts/zrhost.ini"));
  }
  int Run(const std::string &arguments, std::string *out) {
    return zrtest::RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + home.path() + "' " + ZRTEST_BIN_DIR +
                                  "/zrhost import " + arguments + " 2>/dev/null",
                              out);
  }
  static std::string Fixture(const char *name) {
    return std::string(ZRTEST_SOURCE_DIR) + "/graphimport/metafile/tests/fixtures/" + name;
  }
  zrtest::TempDir home;
};

TEST_F(ZrhostImport, MetafilesAndClipboardFilesPrintTheirRecords) {
  for (const char *name : {"shapes.wmf", "shapes-clipboard.clp"}) {
    SCOPED_TRACE(name);
    std::string out;
    ASSERT_EQ(Run(std::string("'") + Fixture(name) + "'", &out), 0) << out;
    EXPECT_NE(out.find("begin @0 component=121"), std::string::npos) << out;
    EXPECT_NE(out.find("roundrect"), std::string::npos) << out;
    EXPECT_NE(out.find("box=100,800,300,600 radius=20,10"), std::string::npos) << out;
    EXPECT_NE(out.find("result 1"), std::string::npos) << out;
  }
  std::string out;
  EXPECT_NE(Run(std::string("'") + Fixture("broken-nopicture.clp") + "'", &out), 0);
  EXPECT_NE(out.find("result 14109"), std::string::npos) << out;
}

// Without the source positions, which differ between the two files.
std::string Unplaced(const std::string &records) {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i] == '@')
      while (i + 1 < records.size() && isdigit(static_cast<unsigned char>(records[i + 1]))) ++i;
    else
      out += records[i];
  }
  return out;
}

TEST_F(ZrhostImport, TheNativeProcessorsMetafileAndClipboardFileGiveTheSameRecords) {
  std::string out, wmf, clp;
  ASSERT_EQ(zrtest::RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + home.path() + "' " + ZRTEST_BIN_DIR +
                                   "/zrhost gdi '" + home / "picture" + "' 2>/dev/null",
                               &out),
            0)
      << out;
  ASSERT_EQ(Run("'" + home / "picture.wmf" + "'", &wmf), 0) << wmf;
  ASSERT_EQ(Run("'" + home / "picture.clp" + "'", &clp), 0) << clp;
  EXPECT_EQ(Unplaced(wmf), Unplaced(clp));
  for (const char *kind : {"\nrectangle", "\nellipse", "\npolygons", "\nroundrect", "\npie", "\npolyline", "\ntext"})
    EXPECT_NE(wmf.find(kind), std::string::npos) << kind << " in\n" << wmf;
  EXPECT_NE(wmf.find("result 1"), std::string::npos) << wmf;
}

TEST_F(ZrhostImport, PictureDrawsTheRecordsFittedToTheirBounds) {
  std::string out, png = home / "shapes.png";
  ASSERT_EQ(Run("--picture '" + png + "' '" + Fixture("shapes.wmf") + "'", &out), 0) << out;
  EXPECT_NE(out.find("6 records drawn"), std::string::npos) << out;
  // 500 x 300 units: 800 pixels on the longer side.
  ASSERT_EQ(zrtest::RunCommand("gm identify -format '%w %h' '" + png + "'", &out), 0) << out;
  EXPECT_EQ(out.substr(0, 7), "800 486");
  // The rectangle's brush fills its middle.
  ASSERT_EQ(zrtest::RunCommand("gm convert '" + png + "' -crop 1x1+160+150 txt:- ", &out), 0) << out;
  EXPECT_NE(out.find("200,100, 50"), std::string::npos) << out;
}

}  // namespace
