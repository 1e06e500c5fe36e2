// The bitmap import filter on the raster image library, against
// GraphicsMagick: each fixture (made by gm) is imported, the bitmap
// record's DIB is written as a BMP file and gm's decoding of it must equal
// gm's decoding of the fixture, pixel for pixel; the pages of a TIFF file
// come by the image number.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "zri.h"
#include "zrtest.h"

namespace {

const std::string kFixtures = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/";

DWORD U32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

// The bytes of a packed DIB as its header gives them.
size_t DibBytes(const BYTE *d) {
  DWORD header = U32(d), compression = U32(d + 16), sizeImage = U32(d + 20), used = U32(d + 32);
  LONG w = static_cast<LONG>(U32(d + 4)), h = static_cast<LONG>(U32(d + 8));
  unsigned bits = d[14] | (d[15] << 8);
  size_t colours = used ? used : bits <= 8 ? (1u << bits) : 0;
  size_t masks = compression == 3 && header == 40 ? 12 : 0;
  size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  size_t rows = static_cast<size_t>(h < 0 ? -h : h);
  size_t data = compression == 1 || compression == 2 ? sizeImage : stride * rows;
  return header + masks + colours * 4 + data;
}

std::string gDib;
int gBitmaps = 0;
int WINAPI Sink(const ZRI_RECORD *r, ULONG_PTR) {
  if (r->head.type == ZRI_BITMAP) {
    ++gBitmaps;
    gDib.assign(reinterpret_cast<const char *>(r->bitmap.bitmap), DibBytes(r->bitmap.bitmap));
  }
  return 1;
}

// gm's pixels of a file, as 8-bit RGB.
std::string GmPixels(const std::string &file) {
  std::string out;
  int status = zrtest::RunCommand("gm convert '" + file + "' -depth 8 rgb:- 2>/dev/null", &out);
  EXPECT_EQ(status, 0) << file;
  return out;
}

class BitImportInterop : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(std::string(ZRTEST_BIN_DIR) + "/ZRIBIT32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS));
    memcpy(&table, lib.table.data(), sizeof table);
    table.recordSink = Sink;
    instance = lib.Open(host.Caller("Interop"));
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    if (instance) lib.Close(instance);
  }
  // The DIB of the import written as a BMP file; empty when none came.
  // `result` null: the import must work.
  std::string Import(const std::string &file, const char *options = nullptr, int *result = nullptr) {
    gDib.clear();
    gBitmaps = 0;
    ZRI_REQUEST request{ZRIF_IMPORT, file.c_str(), &table, 0, options};
    int r = table.importFile(instance, &request);
    if (result) {
      *result = r;
      if (r != ZRIR_DONE) return "";
    }
    EXPECT_EQ(r, ZRIR_DONE) << file;
    EXPECT_EQ(gBitmaps, 1) << file;
    if (gDib.empty()) return "";
    const BYTE *d = reinterpret_cast<const BYTE *>(gDib.data());
    DWORD colours = U32(d + 32) ? U32(d + 32) : (d[14] <= 8 ? 1u << d[14] : 0);
    DWORD offset = 14 + U32(d) + colours * 4 + (U32(d + 16) == 3 && U32(d) == 40 ? 12 : 0);
    std::string bmp = "BM";
    auto put = [&](DWORD v) {
      for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i));
    };
    put(static_cast<DWORD>(14 + gDib.size()));
    put(0);
    put(offset);
    return dir.Write("record.bmp", bmp + gDib);
  }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
};

// The peak signal-to-noise ratio of two pictures of 8-bit samples, in dB.
double Psnr(const std::string &a, const std::string &b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    double d = static_cast<unsigned char>(a[i]) - static_cast<double>(static_cast<unsigned char>(b[i]));
    sum += d * d;
  }
  if (sum == 0) return 1e9;
  return 10 * log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// The formats the library cannot read yet answer "File format unsupported"
// (16726); they are listed as skipped.
constexpr int kUnsupported = 16726;

struct Fixture {
  const char *name;
  const char *options;  // of the import
  int page;             // gm's image of the file: -1 for a file of one
  bool lossy;           // JPEG: close enough, 40 dB
};

// Imports each fixture and compares its DIB with gm's decoding; the names
// of those the library answered "unsupported" for, when `optional`.
std::string Compare(BitImportInterop &t, const std::vector<Fixture> &fixtures, bool optional);

TEST_F(BitImportInterop, EachFixtureDecodesAsGraphicsMagickDecodesIt) {
  Compare(*this,
          {{"mono1.bmp", nullptr, -1, false},
           {"pal4.bmp", nullptr, -1, false},
           {"pal8.bmp", nullptr, -1, false},
           {"rle8.bmp", nullptr, -1, false},
           {"rgb24.bmp", nullptr, -1, false},
           {"pages.tif", nullptr, 0, false},
           {"pages.tif", "TIFImageNum=2", 1, false},
           {"pages.tif", "TIFImageNum=3", 2, false},
           {"pages.tif", "TIFImageNum=0", 0, false}},
          false);
}

// Formats whose readers the library does not have yet are skipped, by name.
TEST_F(BitImportInterop, TheOtherFormatsDecodeAsGraphicsMagickDecodesThem) {
  std::string unread = Compare(*this,
                               {{"picture.pcx", nullptr, -1, false},
                                {"picture.tga", nullptr, -1, false},
                                {"picture.gif", nullptr, -1, false},
                                {"picture.png", nullptr, -1, false},
                                {"picture.jpg", nullptr, -1, true},
                                {"pages.dcx", nullptr, 0, false},
                                // Before a DCX page is chosen: the filter keeps the
                                // choice in the profile for the next import.
                                {"pages.dcx", "TIFImageNum=3", 0, false},
                                {"pages.dcx", "DCXImageNum=2", 1, false},
                                {"pages.dcx", "DCXImageNum=3", 2, false}},
                               true);
  if (!unread.empty()) GTEST_SKIP() << "not read by the image library yet:" << unread;
}

std::string Compare(BitImportInterop &t, const std::vector<Fixture> &fixtures, bool optional) {
  std::string unread;
  for (const Fixture &f : fixtures) {
    std::string what = std::string(f.name) + (f.options ? std::string(" ") + f.options : "");
    int result;
    std::string record = t.Import(kFixtures + f.name, f.options, &result);
    if (optional && result == kUnsupported) {
      unread += " " + what;
      continue;
    }
    EXPECT_EQ(result, ZRIR_DONE) << what;
    if (record.empty()) continue;
    std::string expected = GmPixels(kFixtures + f.name + (f.page < 0 ? "" : "[" + std::to_string(f.page) + "]"));
    EXPECT_FALSE(expected.empty()) << what;
    if (f.lossy)
      EXPECT_GE(Psnr(GmPixels(record), expected), 40.0) << what;
    else
      EXPECT_EQ(GmPixels(record), expected) << what;
  }
  return unread;
}

}  // namespace
