// The bitmap import filter on the raster image library, against
// GraphicsMagick: each fixture (made by gm) is imported, the bitmap
// record's DIB is written as a BMP file and gm's decoding of it must equal
// gm's decoding of the fixture, pixel for pixel; the pages of a TIFF file
// come by the image number.

#include <gtest/gtest.h>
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
 protected:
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
  std::string Import(const std::string &file, const char *options = nullptr) {
    gDib.clear();
    gBitmaps = 0;
    ZRI_REQUEST request{ZRIF_IMPORT, file.c_str(), &table, 0, options};
    int result = table.importFile(instance, &request);
    EXPECT_EQ(result, ZRIR_DONE) << file;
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

TEST_F(BitImportInterop, EachFixtureDecodesAsGraphicsMagickDecodesIt) {
  for (const char *name : {"mono1.bmp", "pal4.bmp", "pal8.bmp", "rle8.bmp", "rgb24.bmp", "pages.tif"}) {
    std::string record = Import(kFixtures + name);
    ASSERT_FALSE(record.empty()) << name;
    std::string expected = GmPixels(kFixtures + name + (std::string(name) == "pages.tif" ? "[0]" : ""));
    EXPECT_FALSE(expected.empty()) << name;
    EXPECT_EQ(GmPixels(record), expected) << name;
  }
}

TEST_F(BitImportInterop, TheImageNumberPicksTheTiffPage) {
  struct Case {
    const char *options;
    int page;
  } cases[] = {{"TIFImageNum=1", 0}, {"TIFImageNum=2", 1}, {"TIFImageNum=3", 2}, {"TIFImageNum=0", 0}};
  for (const Case &c : cases) {
    std::string record = Import(kFixtures + "pages.tif", c.options);
    ASSERT_FALSE(record.empty()) << c.options;
    EXPECT_EQ(GmPixels(record), GmPixels(kFixtures + "pages.tif[" + std::to_string(c.page) + "]")) << c.options;
  }
}

}  // namespace
