// What a conversion cannot write is said, never dropped in silence; a job
// that fails leaves no file behind; import --export draws into any output,
// a PNG picture included; options that do nothing alone are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "zrtest.h"

namespace {

using zrtest::TempDir;

const std::string kLibreOffice = ZRTEST_SOURCE_DIR "/graphimport/metafile/tests/fixtures/libreoffice/";

struct Outcome {
  int status;
  std::string out, err;
};

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ZrhostConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    ASSERT_EQ(zrtest::WriteProfile(windir.path(), &text), 0) << text;
  }
  Outcome Run(const std::string &args) {
    Outcome r;
    std::string errors = out / "stderr.txt";
    r.status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " +
                                      args + " 2>'" + errors + "')",
                                  &r.out);
    r.err = zrtest::ReadFile(errors);
    return r;
  }
  TempDir windir, out;
};

TEST_F(ZrhostConversion, WhatAProcessorCannotDrawIsCountedByKind) {
  struct {
    std::string args;
    int status;
    const char *says;  // on standard error
  } cases[] = {
      // Filled shapes without an outline: the DXF writer draws outlines only.
      {"import " + kLibreOffice + "lo-shapes.wmf --export " + out / "shapes.dxf", 0,
       "zrhost import: warning: 16 filled shape(s) without an outline not drawn: AutoCAD DXF draws outlines only\n"},
      {"import " + kLibreOffice + "lo-image.wmf --export " + out / "image.dxf", 1,
       "zrhost import: warning: 1 bitmap(s) not drawn: AutoCAD DXF cannot draw bitmaps\n"},
      {"import " + kLibreOffice + "lo-image.wmf --export " + out / "image.cgm", 1,
       "zrhost import: warning: 1 bitmap(s) not drawn: Computer Graphics Metafile cannot draw bitmaps\n"},
      {"draw bitmap --export " + out / "bitmap.cgm", 1,
       "zrhost draw: warning: 4 bitmap(s) not drawn: Computer Graphics Metafile cannot draw bitmaps\n"},
      {"draw " + out / "fill.txt" + " --export " + out / "fill.dxf", 0,
       "zrhost draw: warning: 1 filled shape(s) without an outline not drawn: AutoCAD DXF draws outlines only\n"},
  };
  out.Write("fill.txt",
            "SetLineStyle 5\nSetFillStyle 1\nRectangle [10 10 50 50]\nSetLineStyle 0\nEllipse [60 10 90 40]\n");
  for (const auto &c : cases) {
    Outcome r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find("[error"), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_NE(zrtest::ReadFile(out / "shapes.dxf").find("POLYLINE"), std::string::npos) << "the text is drawn";
}

TEST_F(ZrhostConversion, AJobThatFailsLeavesNoFile) {
  out.Write("pop.txt", "Rectangle [0 0 10 10]\nPopZDC\n");
  const std::string failing[] = {
      "draw bitmap --export " + out / "x.dxf",
      "draw bitmap --export " + out / "x.cgm",
      "draw " + out / "pop.txt" + " --export " + out / "x.dxf",
      "import " + kLibreOffice + "lo-image.wmf --export " + out / "x.dxf",
  };
  for (const std::string &args : failing) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_FALSE(Exists(out / "x.dxf") || Exists(out / "x.cgm")) << args << " left a file";
  }
  // A file that was there stays as it was.
  out.Write("x.dxf", "the old file");
  EXPECT_EQ(Run("draw " + out / "pop.txt" + " --export " + out / "x.dxf").status, 1);
  EXPECT_EQ(zrtest::ReadFile(out / "x.dxf"), "the old file");
}

TEST_F(ZrhostConversion, ImportExportsAPngThroughABitmapDeviceContext) {
  Outcome r = Run("import " + kLibreOffice + "lo-shapes.wmf --export " + out / "shapes.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(out / "shapes.png: 17 records drawn through a bitmap device context"), std::string::npos)
      << r.out;
  std::string png = zrtest::ReadFile(out / "shapes.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // 800 pixels on the longer side, the page's.
  auto word = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(std::max(word(16), word(20)), 800u);
  r = Run("import " + kLibreOffice + "lo-shapes.wmf --export " + out / "shapes.png --export-options X=1");
  EXPECT_EQ(r.status, 2) << r.err;
}

TEST_F(ZrhostConversion, OptionsThatWouldDoNothingAreRefused) {
  const std::string vectrine = ZRTEST_SOURCE_DIR "/graphimport/vectrine/tests/fixtures/mixed.bin.vct";
  struct {
    std::string args;
    const char *says;
  } cases[] = {
      {"import --file-info " + out / "info.png " + vectrine,
       "zrhost import: --file-info goes with --dialog (zrhost import --help)\n"},
      {"import --dialog " + out / "d.png " + kLibreOffice + "lo-shapes.wmf",
       "zrhost import: --dialog: ZRIWMF32.DLL shows no options dialog (zrhost import --help)\n"},
      {"import --export-options X=1 " + vectrine, "zrhost import: --export-options goes with --export"},
  };
  for (const auto &c : cases) {
    Outcome r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  // --bitmaps makes its folder.
  Outcome r = Run("import --bitmaps " + out / "new " ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists(out / "new/bitmap-1.png"));
}

TEST_F(ZrhostConversion, AnExtensionNoFilterReadsNamesThoseTheyRead) {
  Outcome r = Run("import " + out.Write("plan.xyz", "x"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("reads .xyz files (its filters take .WMF, .CLP, .VCT, "), std::string::npos) << r.err;
}

}  // namespace
