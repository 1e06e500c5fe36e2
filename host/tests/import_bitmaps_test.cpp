// What zrhost import does with the bitmap records it receives.
//
// A picture imported is drawn upright, whichever filter sends it and
// whichever way zrhost draws it: the same asymmetric picture as a PNG file,
// as the raster files GraphicsMagick makes of it, and as metafiles that
// draw it from a DIB stored upright, upside down or mirrored
// (fixtures/make_upright.py), gives the same picture by --picture and by
// --export. And --bitmaps writes a bitmap of any width a PNG file holds,
// or says why it cannot (fixtures/make_wide.py).

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "zrtest.h"

namespace {

const std::string kFixtures = ZRTEST_SOURCE_DIR "/host/tests/fixtures/";

// make_upright.py's picture: rows from the top, as 0xRRGGBB.
constexpr int kColumns = 4, kRows = 3;
const unsigned kPicture[kRows][kColumns] = {{0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00},
                                            {0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF},
                                            {0x0000FF, 0x8000FF, 0xFF00FF, 0x404040}};

using Rgb = zrtest::GmPicture;

// "" when the middle of each of the picture's pixels, fitted into the
// drawing with a margin of 8 pixels, has that pixel's colour; else the
// first that does not.
std::string ShowsThePictureUpright(const Rgb &drawing) {
  if (drawing.width <= 16 || drawing.height <= 16) return "no drawing";
  const double cell = (drawing.width - 16.0) / kColumns;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const int x = int(8 + cell * (column + 0.5)), y = int(8 + cell * (row + 0.5));
      if (y >= drawing.height) return "too low";
      const unsigned got = drawing.At(x, y), want = kPicture[row][column];
      if (got != want) {
        char text[120];
        snprintf(text, sizeof text, "pixel %d, %d of the picture (%d, %d) is %06X, not %06X", column, row, x, y, got,
                 want);
        return text;
      }
    }
  return "";
}

class ZrhostImportBitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    ASSERT_EQ(zrtest::WriteProfile(windir.path(), &text), 0) << text;
  }
  // The --picture and --export pictures of an import.
  void Draw(const std::string &file, Rgb *picture, Rgb *exported) {
    const std::string p = out / "picture.png", e = out / "export.png";
    std::string text;
    ASSERT_EQ(
        zrtest::RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost import '" +
                               file + "' --picture '" + p + "' --export '" + e + "' 2>&1",
                           &text),
        0)
        << text;
    *picture = zrtest::ReadByGm(p);
    *exported = zrtest::ReadByGm(e);
  }
  // zrhost import with the arguments: its exit status, with what it wrote
  // on standard output and on standard error.
  int Import(const std::string &args, std::string *printed, std::string *said) {
    const std::string errors = out / "stderr.txt";
    const int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() +
                                              "' " ZRTEST_BIN_DIR "/zrhost import " + args + " 2>'" + errors + "')",
                                          printed);
    *said = zrtest::ReadFile(errors);
    return status;
  }
  zrtest::TempDir windir, out;
};

TEST_F(ZrhostImportBitmaps, EveryFilterAndEveryDrawerShowsThePictureUpright) {
  std::vector<std::string> files = {kFixtures + "upright.png", kFixtures + "upright.wmf",
                                    kFixtures + "upright-turned.wmf", kFixtures + "upright-mirrored.wmf",
                                    kFixtures + "upright-turned-rle.wmf"};
  // The raster formats the bitmap filter reads, as another program writes them.
  for (const char *extension : {"bmp", "tif", "pcx", "dcx", "gif", "tga", "ras"}) {
    const std::string file = out / (std::string("upright.") + extension);
    std::string text;
    ASSERT_EQ(zrtest::RunCommand("gm convert '" + files[0] + "' '" + file + "' 2>&1", &text), 0) << text;
    files.push_back(file);
  }
  Rgb firstPicture, firstExport;
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    Rgb picture, exported;
    Draw(file, &picture, &exported);
    EXPECT_EQ(ShowsThePictureUpright(picture), "") << "--picture";
    EXPECT_EQ(ShowsThePictureUpright(exported), "") << "--export";
    if (file == files[0]) {
      firstPicture = picture;
      firstExport = exported;
      continue;
    }
    // --picture draws each the same to the pixel, and so does --export
    // but of the mirrored metafile, whose mirror the processor draws with
    // its own edges.
    EXPECT_EQ(picture.bytes == firstPicture.bytes, true) << "--picture differs from the PNG file's";
    if (file.find("mirrored") == std::string::npos) {
      EXPECT_EQ(exported.bytes == firstExport.bytes, true) << "--export differs from the PNG file's";
    }
  }
}

// A picture of one row 1,500,000 pixels wide, past libpng's default limit
// of a million, is read and written whole, and nothing of libpng's is said.
TEST_F(ZrhostImportBitmaps, BitmapsWiderThanAMillionPixelsAreWrittenWhole) {
  for (const char *name : {"wide.png", "wide-rle.bmp"}) {
    SCOPED_TRACE(name);
    const std::string file = kFixtures + name;
    std::string printed, said;
    EXPECT_EQ(Import("--bitmaps '" + out / name + "' '" + file + "'", &printed, &said), 0) << said;
    EXPECT_EQ(said, "");
    EXPECT_NE(printed.find("1 bitmaps written as PNG"), std::string::npos) << printed;
    const Rgb written = zrtest::ReadByGm(out / name + "/bitmap-1.png"), source = zrtest::ReadByGm(file);
    EXPECT_EQ(written.width, 1500000);
    EXPECT_EQ(written.height, 1);
    EXPECT_EQ(written.bytes == source.bytes, true) << "the pixels differ from gm's of the file";
  }
}

// A bitmap that cannot be written is named with why.
TEST_F(ZrhostImportBitmaps, ABitmapThatCannotBeWrittenIsNamedWithWhy) {
  std::string printed, said;
  EXPECT_EQ(Import("--bitmaps '" + out / "huge" + "' '" + kFixtures + "huge-rle.wmf'", &printed, &said), 1) << said;
  EXPECT_EQ(said, "zrhost import: " + out / "huge/bitmap-1.png" +
                      " was not written: no bitmap of 20000 x 20000 pixels can be made: a bitmap holds 67108864 "
                      "pixels at most\n");
}

}  // namespace
