// zrhost import runs the filter its profile names for the file's extension
// and prints the records it receives.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "zrtest.h"

namespace {

const std::string kFixture = std::string(ZRTEST_SOURCE_DIR) + "/tests/fixtures/zritext/plan.zrt";

class ZrhostImport : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
    setenv("ZRWIN_PATH", ZRTEST_TESTBIN_DIR, 1);
  }
  void TearDown() override {
    unsetenv("ZRWIN_WINDIR");
    unsetenv("ZRWIN_PATH");
  }
  void List(const std::string &lines) { windows.Write("zrhost.ini", "[ZR Graphics Import Filters]\n" + lines); }
  zrtest::TempDir windows;
};

TEST_F(ZrhostImport, PrintsTheRecordsOfTheFilterForTheExtension) {
  List("Other=ZRIOTHER.DLL;XYZ\nDrawing Text=ZRITXT32.DLL;zrt\n");
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("import " + kFixture, &out), 0) << out;
  const char *expected =
      "begin @0 component=911\n"
      "polyline @104 line=0,128,0 style=0 width=0.25 (0,0) (40,0) (40,30) (0,30) (0,0)\n"
      "rectangle @138 line=128,0,0 style=1 width=0.5 fill=0,0,0 kind=0 box=10,20,25,8\n"
      "text @159 at=(11,22) height=2.5 angle=0 face=\"Arial\" style=0x0104 align=0x0102 fill=128,0,0 kind=1 \"House\"\n"
      "end @159\n"
      "result 1\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_EQ(out.find("[info"), std::string::npos) << out;  // the version report only when asked for
  EXPECT_EQ(zrtest::RunZrhost("--verbose import " + kFixture, &out), 0) << out;
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_NE(out.find("[info 0 ZRITXT/zricom:"), std::string::npos) << out;
}

// A raster file through the bitmap filter: each bitmap record's DIB becomes
// a PNG file that GraphicsMagick decodes as it decodes the page imported.
TEST_F(ZrhostImport, WritesEachBitmapAsPng) {
  List("TIFF Image=ZRIBIT32.DLL;TIF\n");
  std::string pages = std::string(ZRTEST_SOURCE_DIR) + "/graphimport/bitmap/tests/fixtures/pages.tif";
  zrtest::TempDir out;
  for (int page : {1, 3}) {
    std::string text;
    ASSERT_EQ(
        zrtest::RunZrhost(
            "import --options TIFImageNum=" + std::to_string(page) + " --bitmaps '" + out.path() + "' " + pages, &text),
        0)
        << text;
    EXPECT_NE(text.find("1 bitmaps written as PNG"), std::string::npos) << text;
    std::string ours, gm;
    EXPECT_EQ(zrtest::RunCommand("gm convert '" + out / "bitmap-1.png" + "' -depth 8 rgb:-", &ours), 0);
    EXPECT_EQ(zrtest::RunCommand("gm convert '" + pages + "[" + std::to_string(page - 1) + "]' -depth 8 rgb:-", &gm),
              0);
    EXPECT_FALSE(gm.empty());
    EXPECT_TRUE(ours == gm) << page;
  }
  // A folder that cannot be made fails the job.
  std::string text;
  EXPECT_EQ(zrtest::RunZrhost("import --bitmaps '" + out.Write("file", "") + "/folder' " + pages, &text), 1) << text;
}

// --bitmaps makes every folder of its path that is missing; one that
// cannot be made is named with why.
TEST_F(ZrhostImport, MakesEveryMissingFolderOfTheBitmapsPath) {
  List("TIFF Image=ZRIBIT32.DLL;TIF\n");
  const std::string pages = std::string(ZRTEST_SOURCE_DIR) + "/graphimport/bitmap/tests/fixtures/pages.tif";
  zrtest::TempDir out;
  const std::string file = out.Write("file", "");
  std::string text;
  EXPECT_EQ(zrtest::RunZrhost("import --bitmaps '" + out / "a/b/c" + "' " + pages, &text), 0) << text;
  EXPECT_NE(text.find(out / "a/b/c: 1 bitmaps written as PNG"), std::string::npos) << text;
  EXPECT_NE(zrtest::ReadFile(out / "a/b/c/bitmap-1.png"), "");
  const struct {
    std::string folder;
    std::string why;
  } refused[] = {
      {file + "/x/y", file + " is not a folder"},
      {file, file + " is not a folder"},
  };
  for (const auto &r : refused) {
    EXPECT_EQ(zrtest::RunZrhost("import --bitmaps '" + r.folder + "' " + pages, &text), 1) << text;
    EXPECT_EQ(text, "zrhost import: the folder " + r.folder + " cannot be made (" + r.why + ")\n");
  }
}

TEST_F(ZrhostImport, PassesTheOptionsString) {
  List("Drawing Text=ZRITXT32.DLL;ZRT\n");
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("import --options Scale=2 " + kFixture, &out), 0) << out;
  EXPECT_NE(out.find("box=20,40,50,16"), std::string::npos) << out;
}

TEST_F(ZrhostImport, RunsTheLibraryNamed) {
  List("Other=ZRIOTHER.DLL;ZRT\n");  // the profile's choice is passed over
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("import --filter=" ZRTEST_TESTBIN_DIR "/ZRITXT32.DLL " + kFixture, &out), 0) << out;
  EXPECT_NE(out.find("rectangle @138 "), std::string::npos) << out;
  EXPECT_EQ(zrtest::RunZrhost("import --filter ZRIGONE.DLL " + kFixture, &out), 1);
  EXPECT_NE(out.find("ZRIGONE.DLL does not load"), std::string::npos) << out;
}

TEST_F(ZrhostImport, SaysWhyItCannotImport) {
  List("Drawing Text=ZRITXT32.DLL;ZRT\nGone=ZRIGONE32.DLL;GON\n");
  zrtest::TempDir data;
  data.Write("folder.zrt/inside", "");
  struct {
    std::string file;
    int status;
    std::string says;
  } cases[] = {
      {data.Write("plan.dxf", "x"), 1, "no filter of [ZR Graphics Import Filters]"},
      {data.Write("plan.gon", "x"), 1, "ZRIGONE32.DLL does not load"},
      {data.Write("bad.zrt", "ZRTEXT 1\nline 1\n"), 1,
       "result 14109\nzrhost import: Import file is of incorrect format or type (result 14109)\n"},
      {data.path() + "/missing.zrt", 1,
       "result 7\nzrhost import: " + data.path() + "/missing.zrt cannot be opened: No such file or directory"},
      {data.path() + "/folder.zrt", 1, "folder.zrt cannot be opened: it is a folder (result 7)"},
  };
  for (const auto &c : cases) {
    std::string out;
    EXPECT_EQ(zrtest::RunZrhost("import '" + c.file + "'", &out), c.status) << c.file;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("import", &out), 2);
  EXPECT_EQ(out, "zrhost import: missing operand (zrhost import --help)\n");
}

}  // namespace

namespace {

// The Vectrine filter of a folder without the symbol engine (and a library
// path that names none): one warning 14600, and texts in the fallback face.
TEST(ZrhostImportVectrine, WithoutTheSymbolEngineTextsTakeTheFallbackFace) {
  zrtest::TempDir folder, windows;
  for (const char *file : {"zrhost", "libzrwin.so", "zrivct32.so"})
    std::filesystem::copy_file(std::string(ZRTEST_BIN_DIR) + "/" + file, folder / file);
  const std::string plot = std::string(ZRTEST_SOURCE_DIR) + "/graphimport/vectrine/tests/fixtures/mixed.txt.vct";
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + windows.path() + "' '" + folder.path() +
                                   "/zrhost' import --filter '" + folder.path() + "/ZRIVCT32.DLL' '" + plot + "'",
                               &out),
            0)
      << out;
  size_t warning = out.find("[warning 14600 ");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_EQ(out.find("[warning 14600 ", warning + 1), std::string::npos) << out;
  EXPECT_NE(out.find("Can't locate ZR Symbol Font Engine"), std::string::npos) << out;
  EXPECT_NE(out.find("face=\"ZR DEFAULT\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"label\""), std::string::npos) << out;
  EXPECT_NE(out.find("result 1"), std::string::npos) << out;
}

}  // namespace
