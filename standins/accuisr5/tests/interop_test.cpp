// What the library reads and writes against GraphicsMagick: the fixtures
// gm made decode to what gm decodes them to, and what the library saves
// reads back in gm at its size with the image's pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "accu_test.h"

using namespace accutest;

namespace {

int DecodeFile(const Library &lib, const std::string &file, int page = 0) {
  HFILE f = _lopen(file.c_str(), OF_READ);
  if (f == HFILE_ERROR) return -100;
  int image = lib.t.decompressBitmapFd(f, 0, page);
  _lclose(f);
  return image;
}

struct DecodeCase {
  const char *file;
  int type;
  int bits;
};

class Decodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decodes, TheDibEqualsGmsDecoding) {
  const DecodeCase &c = GetParam();
  Library lib;
  ASSERT_TRUE(lib.Bound());
  std::string file = Fixture(c.file);
  EXPECT_EQ(lib.t.getFiletype(file.c_str()), c.type);
  int image = DecodeFile(lib, file);
  ASSERT_GE(image, 0) << c.file;
  int bits = 0;
  Picture got = ImagePicture(lib, image, &bits);
  EXPECT_EQ(bits, c.bits);
  std::string error;
  Picture want = GmDecode(file, 0, &error);
  ASSERT_GT(want.width, 0) << error;
  EXPECT_EQ(got, want) << c.file;
  lib.t.deleteBitmap(image);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Decodes,
                         ::testing::Values(DecodeCase{"b1.bmp", IMG_TYPE_BMP, 1}, DecodeCase{"b4.bmp", IMG_TYPE_BMP, 4},
                                           DecodeCase{"b8.bmp", IMG_TYPE_BMP, 8},
                                           DecodeCase{"rle8.bmp", IMG_TYPE_BMP, 8},
                                           DecodeCase{"b24.bmp", IMG_TYPE_BMP, 24}),
                         [](const auto &info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.')) + "_" + n.substr(n.find('.') + 1);
                         });

struct SaveCase {
  const char *name;
  int type;
  const char *extension;
  int (*reduce)(const Library &, int);  // the reduction the caller runs first, or null
};

class Saves : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Saves, GmReadsTheImageBackAtItsSize) {
  const SaveCase &c = GetParam();
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  int image = MakeImage(lib, TestPicture(61, 37));
  ASSERT_GE(image, 0);
  if (c.reduce) {
    ASSERT_EQ(c.reduce(lib, image), 0);
  }
  Picture want = ImagePicture(lib, image);
  if (!c.reduce) {
    EXPECT_EQ(want, TestPicture(61, 37));
  }
  std::string file = dir / (std::string("out.") + c.extension);
  ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), c.type), 0);
  std::string error;
  Picture got = GmDecode(file, 0, &error);
  ASSERT_EQ(got.width, 61) << error;
  ASSERT_EQ(got.height, 37);
  EXPECT_EQ(got, want);
  lib.t.deleteBitmap(image);
}

INSTANTIATE_TEST_SUITE_P(Types, Saves,
                         ::testing::Values(SaveCase{"tif24", IMG_TYPE_TIF, "tif", nullptr},
                                           SaveCase{"tif8", IMG_TYPE_TIF, "tif",
                                                    [](const Library &l, int i) { return l.t.popularityColor(i); }},
                                           SaveCase{"tif4", IMG_TYPE_TIF, "tif",
                                                    [](const Library &l, int i) { return l.t.diffusionColor(i); }},
                                           SaveCase{"tif1", IMG_TYPE_TIF, "tif",
                                                    [](const Library &l, int i) { return l.t.halftoneMono(i); }}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
