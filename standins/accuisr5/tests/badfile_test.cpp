// Damaged raster files: every reader answers an error code, never a crash,
// a hang or an image made of bytes that are not there; sizes past what the
// library takes are refused before anything is allocated.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "accu_test.h"

using namespace accutest;

namespace {

int DecodeBytes(const Library &lib, const zrtest::TempDir &dir, const std::string &bytes, int page = 0) {
  std::string file = dir.Write("damaged", bytes);
  HFILE f = _lopen(file.c_str(), OF_READ);
  if (f == HFILE_ERROR) return -100;
  int image = lib.t.decompressBitmapFd(f, 0, page);
  _lclose(f);
  if (image >= 0) lib.t.deleteBitmap(image);
  return image;
}

void Put16(std::string &s, size_t at, uint32_t v) {
  s[at] = char(v & 255);
  s[at + 1] = char(v >> 8 & 255);
}
void Put32(std::string &s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
void PutBe32(std::string &s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i) & 255);
}

const char *const kFixtures[] = {"b1.bmp",  "b4.bmp", "b8.bmp",    "rle8.bmp",  "b24.bmp",  "p1.pcx", "p8.pcx",
                                 "p24.pcx", "t8.tga", "t24.tga",   "r8.ras",    "r24.ras",  "g.gif",  "j.jpg",
                                 "n.png",   "n7.png", "pages.dcx", "pages.tif", "pages.gif"};

// Cut anywhere, each file decodes to an error or (where only trailing
// bytes went) an image; either way the library goes on working.
TEST(DamagedFiles, EveryCutOfEveryFixtureIsAnErrorOrAnImage) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  for (const char *name : kFixtures) {
    std::string whole = zrtest::ReadFile(Fixture(name));
    ASSERT_FALSE(whole.empty()) << name;
    for (size_t cut :
         {size_t(0), size_t(1), size_t(4), size_t(17), size_t(60), size_t(130), whole.size() / 2, whole.size() - 1}) {
      if (cut >= whole.size()) continue;
      int status = DecodeBytes(lib, dir, whole.substr(0, cut));
      if (cut < 4) {
        EXPECT_LT(status, 0) << name << " cut at " << cut;
      }
    }
    EXPECT_GE(DecodeBytes(lib, dir, whole), 0) << name;
  }
}

// Fields of a header set to what no file of its size can hold, with the
// answer each gives.
TEST(DamagedFiles, HeadersThatDoNotFitTheirFile) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  std::string bmp = zrtest::ReadFile(Fixture("b24.bmp"));
  std::string rle = zrtest::ReadFile(Fixture("rle8.bmp"));
  std::string pcx = zrtest::ReadFile(Fixture("p8.pcx"));
  std::string dcx = zrtest::ReadFile(Fixture("pages.dcx"));
  std::string tga = zrtest::ReadFile(Fixture("t24.tga"));
  std::string ras = zrtest::ReadFile(Fixture("r24.ras"));
  std::string gif = zrtest::ReadFile(Fixture("g.gif"));
  struct Case {
    const char *what;
    std::string bytes;
    int status;
  };
  std::vector<Case> cases;
  auto add = [&](const char *what, std::string bytes, auto change, int status) {
    change(bytes);
    cases.push_back({what, std::move(bytes), status});
  };
  add(
      "bmp past the largest image", bmp, [](std::string &s) { Put32(s, 18, 100000), Put32(s, 22, 100000); },
      IMG_ERR_RANGE);
  add(
      "bmp of no width", bmp, [](std::string &s) { Put32(s, 18, 0); }, IMG_ERR_RANGE);
  add(
      "bmp taller than its bits", bmp, [](std::string &s) { Put32(s, 22, 500); }, IMG_ERR_EOF);
  add(
      "bmp of 7 bits", bmp, [](std::string &s) { Put16(s, 28, 7); }, IMG_ERR_BADFILE);
  add(
      "bmp bits past the end", bmp, [](std::string &s) { Put32(s, 10, 0x7FFFFFF0); }, IMG_ERR_EOF);
  add(
      "bmp header longer than the file", bmp, [](std::string &s) { Put32(s, 14, 0x10000); }, IMG_ERR_BADFILE);
  add(
      "rle8 top-down", rle, [](std::string &s) { Put32(s, 22, uint32_t(-23)); }, IMG_ERR_BADFILE);
  add(
      "pcx with its corners crossed", pcx, [](std::string &s) { Put16(s, 4, 50); }, IMG_ERR_BADFILE);
  add(
      "pcx rows shorter than its width", pcx, [](std::string &s) { Put16(s, 66, 3); }, IMG_ERR_BADFILE);
  add(
      "pcx of 5 planes", pcx, [](std::string &s) { s[65] = 5; }, IMG_ERR_BADFILE);
  add(
      "pcx past the largest image", pcx, [](std::string &s) { Put16(s, 8, 65000), Put16(s, 10, 65000); },
      IMG_ERR_RANGE);
  add(
      "dcx page past the end", dcx, [](std::string &s) { Put32(s, 4, 0x7FFFFFF0); }, IMG_ERR_BADFILE);
  add(
      "dcx of no pages", dcx, [](std::string &s) { Put32(s, 4, 0); }, IMG_ERR_PAGE);
  add(
      "tga taller than its pixels", tga, [](std::string &s) { Put16(s, 14, 4000); }, IMG_ERR_EOF);
  add(
      "ras past the largest image", ras, [](std::string &s) { PutBe32(s, 4, 70000), PutBe32(s, 8, 70000); },
      IMG_ERR_RANGE);
  add(
      "ras colour map past the end", ras, [](std::string &s) { PutBe32(s, 24, 1), PutBe32(s, 28, 0x7FFFFFF0); },
      IMG_ERR_EOF);
  add(
      "ras of 5 bits", ras, [](std::string &s) { PutBe32(s, 12, 5); }, IMG_ERR_BADFILE);
  add(
      "gif screen past the largest image", gif, [](std::string &s) { Put16(s, 6, 65535), Put16(s, 8, 65535); },
      IMG_ERR_RANGE);
  add(
      "gif cut in its image", gif, [](std::string &s) { s.resize(s.size() - 100); }, IMG_ERR_BADFILE);
  for (const Case &c : cases) EXPECT_EQ(DecodeBytes(lib, dir, c.bytes), c.status) << c.what;
  // Other bytes are no image the library reads.
  EXPECT_EQ(DecodeBytes(lib, dir, "%!PS-Adobe-3.0\n"), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(DecodeBytes(lib, dir, ""), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(lib.t.decompressBitmapFd(HFILE_ERROR, 0, 0), IMG_ERR_OPEN);
}

// A run-length coded Targa file (the writers at hand make none): runs and
// raw packets, crossing rows, read as gm reads them.
TEST(DamagedFiles, RunLengthTargaReadsAsGmReadsIt) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  std::string t(18, '\0');
  t[2] = 10;  // RLE true colour
  Put16(t, 12, 5);
  Put16(t, 14, 3);
  t[16] = 24;
  t[17] = 0x20;  // top-left origin
  auto pixel = [](uint32_t rgb) { return std::string{char(rgb & 255), char(rgb >> 8 & 255), char(rgb >> 16 & 255)}; };
  t += char(0x80 | 6) + pixel(0xFF0000);                               // 7 red: row 0 and 2 of row 1
  t += char(2) + pixel(0x00FF00) + pixel(0x0000FF) + pixel(0x102030);  // 3 raw
  t += char(0x80 | 4) + pixel(0xFFFFFF);                               // 5 white: row 2
  std::string file = dir.Write("rle.tga", t);
  HFILE f = _lopen(file.c_str(), OF_READ);
  int image = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  ASSERT_GE(image, 0);
  Picture got = ImagePicture(lib, image);
  std::string error;
  Picture want = GmDecode(file, 0, &error);
  ASSERT_GT(want.width, 0) << error;
  EXPECT_EQ(FirstDifference(got, want), "");
  EXPECT_EQ(got.At(1, 1), 0xFF0000u);
  EXPECT_EQ(got.At(4, 1), 0x102030u);
  EXPECT_EQ(got.At(0, 2), 0xFFFFFFu);
  lib.t.deleteBitmap(image);
  // The same runs one pixel short of the last row.
  t.resize(t.size() - 4);
  t += char(0x80 | 3) + pixel(0xFFFFFF);
  EXPECT_EQ(DecodeBytes(lib, dir, t), IMG_ERR_EOF);
}

// A run-length coded 4-bit bitmap of 7 × 4 (the writers at hand make none).
std::string Rle4Bitmap(const std::string &runs) {
  const uint32_t colours[4] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
  std::string bmp(14 + 40, '\0');
  bmp[0] = 'B', bmp[1] = 'M';
  Put32(bmp, 14, 40);
  Put32(bmp, 18, 7);
  Put32(bmp, 22, 4);
  Put16(bmp, 26, 1);
  Put16(bmp, 28, 4);
  Put32(bmp, 30, BI_RLE4);
  Put32(bmp, 34, uint32_t(runs.size()));
  Put32(bmp, 46, 4);
  for (uint32_t c : colours) bmp += std::string{char(c & 255), char(c >> 8 & 255), char(c >> 16 & 255), 0};
  Put32(bmp, 10, uint32_t(bmp.size()));
  Put32(bmp, 2, uint32_t(bmp.size() + runs.size()));
  return bmp + runs;
}

// Runs of two alternating colours and pixels as they stand, read as gm
// reads them; a move and early ends of lines leave colour 0 behind them.
TEST(DamagedFiles, RunLengthFourBitBitmapsReadAsGmReadsThem) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  std::string whole = Rle4Bitmap({
      7, 0x12, 0,    0,                 // bottom row: 1 2 1 2 1 2 1
      0, 5,    0x31, 0x23, 0x10, 0,     // as they stand: 3 1 2 3 1, padded to a word
      2, 0x33, 0,    0,                 // 3 3
      7, 0x21, 0,    0,                 // 2 1 2 1 2 1 2
      3, 0x21, 0,    4,    0x33, 0x12,  // 2 1 2, then 3 3 1 2 as they stand
      0, 1,                             // the end
  });
  std::string file = dir.Write("rle4.bmp", whole);
  HFILE f = _lopen(file.c_str(), OF_READ);
  int image = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  ASSERT_GE(image, 0);
  Picture got = ImagePicture(lib, image);
  std::string error;
  Picture want = GmDecode(file, 0, &error);
  ASSERT_GT(want.width, 0) << error;
  EXPECT_EQ(FirstDifference(got, want), "");
  EXPECT_EQ(got.At(1, 3), 0x00FF00u);  // bottom row, second pixel
  EXPECT_EQ(got.At(6, 0), 0x00FF00u);
  lib.t.deleteBitmap(image);

  // gm refuses rows left short; the library leaves their pixels colour 0.
  std::string skipping = Rle4Bitmap({
      3, 0x12, 0, 0,  // bottom row: 1 2 1, then the end of the line
      0, 2, 1, 1,     // move right 1, up 1: the second row stays blank
      3, 0x32, 0, 1,  // 3 2 3 from the third row's second pixel, the end
  });
  file = dir.Write("skip.bmp", skipping);
  f = _lopen(file.c_str(), OF_READ);
  image = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  ASSERT_GE(image, 0);
  got = ImagePicture(lib, image);
  const char *rows[4] = {"0000000", "0323000", "0000000", "1210000"};  // from the top
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint32_t colours[4] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
      EXPECT_EQ(got.At(x, y), colours[rows[y][x] - '0']) << x << ", " << y;
    }
  lib.t.deleteBitmap(image);
}

// A bit-field bitmap of two pixels in one row, of 16 or 32 bits.
std::string BitFieldBitmap(int bits, const uint32_t (&masks)[3], uint32_t first, uint32_t second) {
  std::string bmp(14 + 40 + 12, '\0');
  bmp[0] = 'B', bmp[1] = 'M';
  Put32(bmp, 14, 40);
  Put32(bmp, 18, 2);
  Put32(bmp, 22, 1);
  Put16(bmp, 26, 1);
  Put16(bmp, 28, uint32_t(bits));
  Put32(bmp, 30, BI_BITFIELDS);
  for (int k = 0; k < 3; ++k) Put32(bmp, 54 + 4 * size_t(k), masks[k]);
  Put32(bmp, 10, uint32_t(bmp.size()));
  std::string pixels(8, '\0');
  if (bits == 16) {
    Put16(pixels, 0, first), Put16(pixels, 2, second);
    pixels.resize(4);
  } else {
    Put32(pixels, 0, first), Put32(pixels, 4, second);
  }
  bmp += pixels;
  Put32(bmp, 2, uint32_t(bmp.size()));
  return bmp;
}

// Masks that are one run of bits each, inside the pixel and apart, are read
// (a mask of 0 leaves its channel 0, a mask of all 32 bits is a channel of
// 32 bits); masks that overlap, have gaps or reach past the pixel are no
// bitmap the format allows.
TEST(DamagedFiles, BitFieldMasksAreReadOrRefused) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  struct Case {
    const char *what;
    int bits;
    uint32_t masks[3];
    uint32_t first, second;
    int status;  // 0: read, with these two colours
    uint32_t want[2];
  } cases[] = {
      {"5-6-5", 16, {0xF800, 0x07E0, 0x001F}, 0xF800, 0x07FF, 0, {0xFF0000, 0x00FFFF}},
      {"no green", 16, {0x7C00, 0, 0x001F}, 0x7C00, 0xFFFF, 0, {0xFF0000, 0xFF00FF}},
      {"no channel at all", 16, {0, 0, 0}, 0xFFFF, 0x1234, 0, {0, 0}},
      {"one channel of 32 bits", 32, {0xFFFFFFFF, 0, 0}, 0xFFFFFFFF, 0x80000000, 0, {0xFF0000, 0x800000}},
      {"8-8-8 at the top", 32, {0xFF000000, 0xFF0000, 0xFF00}, 0x11223300, 0xFFFFFFFF, 0, {0x112233, 0xFFFFFF}},
      {"every mask all 32 bits", 16, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFF, 0, IMG_ERR_BADFILE, {}},
      {"every mask all 32 bits, 32-bit pixels", 32, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0, 0, IMG_ERR_BADFILE, {}},
      {"overlapping", 16, {0xFC00, 0x07E0, 0x001F}, 0, 0, IMG_ERR_BADFILE, {}},
      {"with a gap", 16, {0xF801, 0x07E0, 0x001E}, 0, 0, IMG_ERR_BADFILE, {}},
      {"past 16 bits", 16, {0x1F0000, 0x07E0, 0x001F}, 0, 0, IMG_ERR_BADFILE, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = dir.Write("fields.bmp", BitFieldBitmap(c.bits, c.masks, c.first, c.second));
    HFILE f = _lopen(file.c_str(), OF_READ);
    int image = lib.t.decompressBitmapFd(f, 0, 0);
    _lclose(f);
    if (c.status != 0) {
      EXPECT_EQ(image, c.status);
      if (image >= 0) lib.t.deleteBitmap(image);
      continue;
    }
    ASSERT_GE(image, 0);
    Picture got = ImagePicture(lib, image);
    lib.t.deleteBitmap(image);
    ASSERT_EQ(got.width, 2);
    EXPECT_EQ(got.At(0, 0), c.want[0]);
    EXPECT_EQ(got.At(1, 0), c.want[1]);
  }
}

}  // namespace

namespace {

// The picture a file's first image decodes to, or the error.
int DecodePicture(const Library &lib, const zrtest::TempDir &dir, const std::string &bytes, Picture *out) {
  std::string file = dir.Write("cut", bytes);
  HFILE f = _lopen(file.c_str(), OF_READ);
  if (f == HFILE_ERROR) return -100;
  int image = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  if (image < 0) return image;
  *out = ImagePicture(lib, image);
  lib.t.deleteBitmap(image);
  return 0;
}

// Cut before the last byte its first image needs (at a tenth, a half and
// nine tenths of the way there, past the 128 bytes of the longest header),
// every format's file is an error of a damaged or short file, never an
// image made up where bytes are missing. Where that last byte lies is
// found as the shortest start of the file that still gives the whole
// picture.
TEST(DamagedFiles, EveryFormatCutShortIsABadOrShortFile) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  const char *const fixtures[] = {"b1.bmp", "b4.bmp", "b8.bmp", "rle8.bmp", "b24.bmp", "core4.bmp", "p1.pcx", "p8.pcx",
                                  "p24.pcx", "t8.tga", "t24.tga", "r8.ras", "r24.ras", "g.gif", "j.jpg", "jg.jpg",
                                  "n.png", "n7.png", "pages.dcx", "pages.tif", "pages.gif", "cmyk.jpg", "ycck.jpg",
                                  // TIFF files with the directory before the strips: Pillow's of
                                  // one strip, and one of strips of 5 rows.
                                  "tiffset/rgb8-pillow-raw.tif", "tiffset/palette8-pillow-raw.tif",
                                  "tiffset/rgb16-strips-none-first.tif", "tiffset/greyalpha8u-strips-none-first.tif"};
  for (const char *name : fixtures) {
    SCOPED_TRACE(name);
    std::string whole = zrtest::ReadFile(Fixture(name));
    ASSERT_FALSE(whole.empty());
    Picture want;
    ASSERT_EQ(DecodePicture(lib, dir, whole, &want), 0);
    size_t low = 0, high = whole.size();  // the picture needs more than low bytes, high do
    while (high - low > 1) {
      const size_t mid = low + (high - low) / 2;
      Picture got;
      if (DecodePicture(lib, dir, whole.substr(0, mid), &got) == 0 && got == want)
        high = mid;
      else
        low = mid;
    }
    for (int tenths : {1, 5, 9}) {
      const size_t cut = std::max(high * size_t(tenths) / 10, std::min<size_t>(128, high - 1));
      Picture got;
      const int status = DecodePicture(lib, dir, whole.substr(0, cut), &got);
      EXPECT_TRUE(status == IMG_ERR_BADFILE || status == IMG_ERR_EOF)
          << "cut at " << cut << " of the " << high << " bytes needed: " << status;
    }
  }
}

}  // namespace
