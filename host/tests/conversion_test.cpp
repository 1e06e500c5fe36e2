// What a conversion cannot write is said, never dropped in silence; a job
// that fails leaves no file behind; import --export draws into any output,
// a PNG picture included; options that do nothing alone are refused.

#include <gtest/gtest.h>
#include <stdio.h>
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
      {"draw bitmap --export " + out / "bitmap.dxf", 1,
       "zrhost draw: warning: 4 bitmap(s) not drawn: AutoCAD DXF cannot draw bitmaps\n"},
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

using Rgb = zrtest::GmPicture;

// "" when `raster` holds `picture` at its top left and white beyond it,
// else where it first does not.
std::string HoldsAtTopLeft(const Rgb &raster, const Rgb &picture) {
  if (raster.width < picture.width || raster.height < picture.height) return "smaller than the picture";
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) {
      const std::string got = raster.bytes.substr((size_t(y) * raster.width + x) * 3, 3);
      const std::string want = x < picture.width && y < picture.height
                                   ? picture.bytes.substr((size_t(y) * picture.width + x) * 3, 3)
                                   : std::string(3, '\xff');
      if (got != want) return "differs at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return "";
}

// The raster processor draws through the native processor's bitmap device
// context: a drawing of bitmaps written as BMP, TIFF or PCX holds the same
// pixels as the picture of a bitmap device context, at the raster's top
// left, with nothing counted as not drawn.
TEST_F(ZrhostConversion, RasterFilesHoldTheBitmapsDrawnIntoThem) {
  const std::string picture = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/picture.png";
  const struct {
    std::string job;  // the job and its input, before --export
    std::string name;
  } drawings[] = {{"draw bitmap", "scene"}, {"import " + picture, "import"}};
  for (const auto &d : drawings) {
    Outcome r = Run(d.job + " --export " + out / (d.name + ".png"));
    ASSERT_EQ(r.status, 0) << d.job << "\n" << r.err;
    const Rgb png = zrtest::ReadByGm(out / (d.name + ".png"));
    ASSERT_GT(png.width, 0) << d.job;
    for (const char *extension : {".bmp", ".tif", ".pcx"}) {
      const std::string file = out / (d.name + extension);
      SCOPED_TRACE(d.job + " --export " + file);
      r = Run(d.job + " --export " + file);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err.find("not drawn"), std::string::npos) << r.err;
      const Rgb raster = zrtest::ReadByGm(file);
      ASSERT_GT(raster.width, 0);
      EXPECT_EQ(HoldsAtTopLeft(raster, png), "");
    }
  }
}

// Lines, fills and texts drawn as outlines are the pixels of the picture
// of a bitmap device context too; device text is not: the imaging system
// draws it only through the native processor itself, and a raster file
// holds it as filled outlines.
TEST_F(ZrhostConversion, RasterFilesHoldTheLinesFillsAndOutlinedTextsOfThePicture) {
  out.Write("outlined.txt",
            "SetTextMode 32768\nSetFaceName \"DejaVu Sans\"\nSetTextHeight 20\n"
            "TextOut [10 30] \"Outlines\"\nEllipse [10 40 60 70]\n");
  out.Write("device.txt", "SetFaceName \"DejaVu Sans\"\nSetTextHeight 20\nTextOut [10 30] \"Device text\"\n");
  const struct {
    std::string job;
    std::string name;
    bool same;  // the raster file holds the picture
  } drawings[] = {{"draw lines", "lines", true},
                  {"draw shapes", "shapes", true},
                  {"draw house", "house", true},
                  {"draw " + out / "outlined.txt", "outlined", true},
                  {"draw " + out / "device.txt", "device", false}};
  for (const auto &d : drawings) {
    SCOPED_TRACE(d.job);
    Outcome r = Run(d.job + " --export " + out / (d.name + ".png"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run(d.job + " --export " + out / (d.name + ".bmp"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Rgb png = zrtest::ReadByGm(out / (d.name + ".png")), raster = zrtest::ReadByGm(out / (d.name + ".bmp"));
    ASSERT_GT(png.width, 0);
    if (d.same) {
      EXPECT_EQ(HoldsAtTopLeft(raster, png), "");
    } else {
      EXPECT_NE(HoldsAtTopLeft(raster, png), "");
    }
  }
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
