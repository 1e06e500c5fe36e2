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
  EXPECT_EQ(FirstDifference(got, want), "") << c.file;
  lib.t.deleteBitmap(image);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Decodes,
    ::testing::Values(DecodeCase{"b1.bmp", IMG_TYPE_BMP, 1}, DecodeCase{"b4.bmp", IMG_TYPE_BMP, 4},
                      DecodeCase{"b8.bmp", IMG_TYPE_BMP, 8}, DecodeCase{"rle8.bmp", IMG_TYPE_BMP, 8},
                      DecodeCase{"b24.bmp", IMG_TYPE_BMP, 24}, DecodeCase{"core4.bmp", IMG_TYPE_BMP, 4},
                      DecodeCase{"p1.pcx", IMG_TYPE_PCX, 1}, DecodeCase{"p8.pcx", IMG_TYPE_PCX, 8},
                      DecodeCase{"p24.pcx", IMG_TYPE_PCX, 24}, DecodeCase{"t8.tga", IMG_TYPE_TGA, 8},
                      DecodeCase{"t24.tga", IMG_TYPE_TGA, 24}, DecodeCase{"r8.ras", IMG_TYPE_RAS, 8},
                      DecodeCase{"r24.ras", IMG_TYPE_RAS, 24}, DecodeCase{"g.gif", IMG_TYPE_GIF, 8},
                      DecodeCase{"j.jpg", IMG_TYPE_JPG, 24}, DecodeCase{"jg.jpg", IMG_TYPE_JPG, 24},
                      DecodeCase{"n.png", IMG_TYPE_PNG, 24}, DecodeCase{"n7.png", IMG_TYPE_PNG, 24},
                      DecodeCase{"pages.dcx", IMG_TYPE_DCX, 8}, DecodeCase{"pages.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"pages.gif", IMG_TYPE_GIF, 8},
                      // A picture under an alpha channel (make_alpha.py): its colours as
                      // stored, the alpha dropped, in each layout of a TIFF file with
                      // unassociated alpha and in the other formats that hold one.
                      DecodeCase{"rgba.tif", IMG_TYPE_TIF, 24}, DecodeCase{"rgbalzw.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"rgbatiled.tif", IMG_TYPE_TIF, 24}, DecodeCase{"rgbaplanes.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"rgba16.tif", IMG_TYPE_TIF, 24}, DecodeCase{"rgba.png", IMG_TYPE_PNG, 24},
                      DecodeCase{"rgba.tga", IMG_TYPE_TGA, 24}, DecodeCase{"rgba.bmp", IMG_TYPE_BMP, 24},
                      // Layouts of other programs' TIFF files (make_tiffset.py; the set's
                      // own test holds every file of it): uncompressed tiles, contiguous
                      // and in planes; grey under an unassociated alpha in planes and in
                      // tiles; 16-bit grey in tiles; 16-bit samples that are no multiple of
                      // 257; a colormap's 16-bit entries; BigTIFF.
                      DecodeCase{"tiffset/rgb8-tiles-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/rgb8-tiles-separate-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/greyalpha8u-strips-separate-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/greyalpha8u-tiles-zip.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/grey16-tiles-zip.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/greyalpha16u-tiles-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/rgb16-strips-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/rgba16u-strips-separate-none.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/palette8-strips-lzw.tif", IMG_TYPE_TIF, 24},
                      DecodeCase{"tiffset/rgb8-strips-zip-bigtiff.tif", IMG_TYPE_TIF, 24}),
    [](const auto &info) {
      std::string n = info.param.file;
      for (char &c : n)
        if (!isalnum(uint8_t(c))) c = '_';
      return n;
    });

// The colours under an alpha channel are the ones the file stores, whether
// the alpha is unassociated (kept apart from them) or associated (already
// multiplied into them): nothing is multiplied in, nothing taken out. (The
// decodings above hold the layouts against gm's; gm takes an associated
// alpha back out of the colours.)
TEST(AlphaChannels, TheColoursAreReadAsStored) {
  // make_alpha.py's picture, and its colours multiplied by its alphas.
  const Picture stored{3, 2, {0xC86432, 0x0A141E, 0xFFFFFF, 0x0080FF, 0x010203, 0xFA0564}};
  const Picture multiplied{3, 2, {0x190D06, 0x0A141E, 0x000000, 0x004080, 0x000000, 0xC4044E}};
  const struct {
    const char *file;
    const Picture &want;
  } cases[] = {{"rgba.tif", stored}, {"rgba.png", stored}, {"rgbaassoc.tif", multiplied}};
  Library lib;
  ASSERT_TRUE(lib.Bound());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    int image = DecodeFile(lib, Fixture(c.file));
    ASSERT_GE(image, 0);
    EXPECT_EQ(FirstDifference(ImagePicture(lib, image), c.want), "");
    lib.t.deleteBitmap(image);
  }
}

// Every page of the files of several, by number from 0; one past the last
// is refused.
TEST(PagedFiles, EachPageEqualsGmsDecodingOfIt) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  for (const char *name : {"pages.dcx", "pages.tif", "pages.gif"}) {
    std::string file = Fixture(name);
    const int sizes[3][2] = {{21, 13}, {29, 11}, {17, 19}};
    for (int page = 0; page < 3; ++page) {
      int image = DecodeFile(lib, file, page);
      ASSERT_GE(image, 0) << name << " page " << page;
      Picture got = ImagePicture(lib, image);
      EXPECT_EQ(got.width, sizes[page][0]) << name << " page " << page;
      EXPECT_EQ(got.height, sizes[page][1]);
      std::string error;
      Picture want = GmDecode(file, page, &error);
      ASSERT_GT(want.width, 0) << error;
      EXPECT_EQ(FirstDifference(got, want), "") << name << " page " << page;
      lib.t.deleteBitmap(image);
    }
    EXPECT_EQ(DecodeFile(lib, file, 3), IMG_ERR_PAGE) << name;
    EXPECT_EQ(DecodeFile(lib, file, -1), IMG_ERR_PAGE) << name;
  }
  // A file of one image has no second.
  EXPECT_EQ(DecodeFile(lib, Fixture("b8.bmp"), 1), IMG_ERR_PAGE);
  EXPECT_EQ(DecodeFile(lib, Fixture("j.jpg"), 1), IMG_ERR_PAGE);
}

struct SaveCase {
  const char *name;
  int type;
  const char *extension;
  int (*reduce)(const Library &, int);  // the reduction the caller runs first, or null
  double psnr = 0;                      // the least peak signal-to-noise ratio, or 0: equal pixels
};

// The peak signal-to-noise ratio of two pictures of one size, in dB.
double Psnr(const Picture &a, const Picture &b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i)
    for (int shift : {0, 8, 16}) {
      double d = double(a.rgb[i] >> shift & 255) - double(b.rgb[i] >> shift & 255);
      sum += d * d;
    }
  double mse = sum / double(a.rgb.size() * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A metafile through wmf2svg: the frame of the drawing, and the picture
// of its one image, which wmf2svg writes as a PNG file beside the SVG.
Picture WmfDecode(const std::string &file, std::string *error) {
  std::string svg = file + ".svg", out;
  if (zrtest::RunCommand("wmf2svg -o '" + svg + "' '" + file + "' 2>&1", &out) != 0) {
    *error = out;
    return {};
  }
  std::string text = zrtest::ReadFile(svg);
  int w = 0, h = 0;
  size_t at = text.find("<svg width=");
  if (at == std::string::npos || sscanf(text.c_str() + at, "<svg width=\"%d\" height=\"%d\"", &w, &h) != 2) {
    *error = "no frame in " + text.substr(0, 400);
    return {};
  }
  size_t image = text.find("<image");
  size_t href = text.find("xlink:href=\"", image);
  if (image == std::string::npos || href == std::string::npos || text.find("<image", image + 1) != std::string::npos) {
    *error = "not one image in " + text.substr(0, 400);
    return {};
  }
  double iw = 0, ih = 0;
  size_t size = text.find("width=", image);
  sscanf(text.c_str() + size, "width=\"%lf\" height=\"%lf\"", &iw, &ih);
  if (iw != w || ih != h) {
    *error = "the image does not fill the frame: " + text.substr(image, 200);
    return {};
  }
  href += 12;
  return GmDecode(text.substr(href, text.find('"', href) - href), 0, error);
}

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
  Picture got;
  if (c.type == IMG_TYPE_WMF) {
    // gm draws the metafile at its own 96 units an inch, smoothed; the
    // pixels of its image come through wmf2svg.
    Picture drawn = GmDecode(file, 0, &error, "-density 96");
    EXPECT_EQ(drawn.width, 61) << error;
    EXPECT_EQ(drawn.height, 37);
    got = WmfDecode(file, &error);
  } else {
    got = GmDecode(file, 0, &error);
  }
  ASSERT_EQ(got.width, 61) << error;
  ASSERT_EQ(got.height, 37);
  if (c.psnr > 0) {
    EXPECT_GE(Psnr(got, want), c.psnr);
  } else {
    EXPECT_EQ(FirstDifference(got, want), "");
  }
  lib.t.deleteBitmap(image);
}

int Popularity(const Library &l, int i) { return l.t.popularityColor(i); }
int Diffusion(const Library &l, int i) { return l.t.diffusionColor(i); }
int Halftone(const Library &l, int i) { return l.t.halftoneMono(i); }
int Promote8(const Library &l, int i) { return l.t.promote8(i); }

INSTANTIATE_TEST_SUITE_P(
    Types, Saves,
    ::testing::Values(
        SaveCase{"tif24", IMG_TYPE_TIF, "tif", nullptr}, SaveCase{"tif8", IMG_TYPE_TIF, "tif", Popularity},
        SaveCase{"tif4", IMG_TYPE_TIF, "tif", Diffusion}, SaveCase{"tif1", IMG_TYPE_TIF, "tif", Halftone},
        SaveCase{"gif", IMG_TYPE_GIF, "gif", Popularity}, SaveCase{"gif4", IMG_TYPE_GIF, "gif", Diffusion},
        SaveCase{"gif1", IMG_TYPE_GIF, "gif", Halftone}, SaveCase{"jpg", IMG_TYPE_JPG, "jpg", nullptr, 40},
        SaveCase{"jpg8", IMG_TYPE_JPG, "jpg", Promote8, 40}, SaveCase{"xpm", IMG_TYPE_XPM, "xpm", nullptr},
        SaveCase{"xpm4", IMG_TYPE_XPM, "xpm", Diffusion}, SaveCase{"cal", IMG_TYPE_CAL, "cal", Halftone},
        SaveCase{"wmf", IMG_TYPE_WMF, "wmf", nullptr}, SaveCase{"wmf8", IMG_TYPE_WMF, "wmf", Popularity}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The formats written by hand, saved through the library: gm reads each
// back with the image's pixels, and so does the library itself where it
// reads the format; a CUT file gets its palette file beside it.
TEST(HandWrittenSaves, ReadBackByGmAndByTheLibrary) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  struct Case {
    int type;
    const char *extension;
    int (*reduce)(const Library &, int);
    bool readHere;
  } cases[] = {{IMG_TYPE_BMP, "bmp", nullptr, true},    {IMG_TYPE_BMP, "bmp", Popularity, true},
               {IMG_TYPE_BMP, "bmp", Diffusion, true},  {IMG_TYPE_BMP, "bmp", Halftone, true},
               {IMG_TYPE_PCX, "pcx", nullptr, true},    {IMG_TYPE_PCX, "pcx", Popularity, true},
               {IMG_TYPE_DCX, "dcx", nullptr, true},    {IMG_TYPE_TGA, "tga", nullptr, true},
               {IMG_TYPE_TGA, "tga", Popularity, true}, {IMG_TYPE_RAS, "ras", nullptr, true},
               {IMG_TYPE_RAS, "ras", Popularity, true}, {IMG_TYPE_CUT, "cut", Popularity, false}};
  for (const Case &c : cases) {
    int image = MakeImage(lib, TestPicture(45, 21));
    ASSERT_GE(image, 0);
    if (c.reduce) {
      ASSERT_EQ(c.reduce(lib, image), 0);
    }
    Picture want = ImagePicture(lib, image);
    std::string file = dir / (std::string("hand.") + c.extension);
    ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), c.type), 0) << c.extension;
    lib.t.deleteBitmap(image);
    std::string error;
    Picture got = GmDecode(file, 0, &error);
    EXPECT_EQ(FirstDifference(got, want), "") << c.extension << " " << error;
    if (c.readHere) {
      int back = DecodeFile(lib, file);
      ASSERT_GE(back, 0) << c.extension;
      EXPECT_EQ(FirstDifference(ImagePicture(lib, back), want), "") << c.extension << " read here";
      lib.t.deleteBitmap(back);
    }
  }
  EXPECT_NE(GetFileAttributes((dir / "hand.pal").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

// Four-channel JPEG files of eight blocks of pure inks (make_inks.cpp):
// each block shows the colour its inks leave, whether the file holds the
// inks inverted (with the Adobe marker, CMYK or YCCK) or as they are.
TEST(FourChannelJpegs, EachBlockShowsTheColourItsInksLeave) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  const uint32_t blocks[2][4] = {{0xFFFFFF, 0x00FFFF, 0xFF00FF, 0xFFFF00}, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}};
  for (const char *name : {"cmyk.jpg", "ycck.jpg", "cmyk-plain.jpg"}) {
    SCOPED_TRACE(name);
    const std::string file = Fixture(name);
    EXPECT_EQ(lib.t.getFiletype(file.c_str()), IMG_TYPE_JPG);
    int image = DecodeFile(lib, file);
    ASSERT_GE(image, 0);
    int bits = 0;
    Picture got = ImagePicture(lib, image, &bits);
    lib.t.deleteBitmap(image);
    EXPECT_EQ(bits, 24);
    ASSERT_EQ(got.width, 32);
    ASSERT_EQ(got.height, 16);
    for (int by = 0; by < 2; ++by)
      for (int bx = 0; bx < 4; ++bx) {
        const uint32_t have = got.At(8 * bx + 4, 8 * by + 4), want = blocks[by][bx];
        for (int shift : {0, 8, 16})
          EXPECT_NEAR(int(have >> shift & 255), int(want >> shift & 255), 8) << "block " << bx << ", " << by;
      }
  }
}

}  // namespace
