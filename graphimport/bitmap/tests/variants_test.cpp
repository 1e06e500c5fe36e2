// The layouts other programs write of every raster format the image
// library reads but TIFF (fixtures/variants/, made by make_variants.py
// with Pillow, GraphicsMagick and netpbm, and by hand where none writes a
// layout found in the wild), each imported through the bitmap filter as a
// host imports it: the bitmap record's DIB must hold the pixels
// GraphicsMagick decodes the file to, or the picture written beside it
// where gm refuses the file, and so must gm's reading of that DIB; and its
// corners must show it upright at a unit a pixel.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "accu_test.h"
#include "zri.h"
#include "zrtest.h"

namespace {

namespace fs = std::filesystem;
using accutest::Picture;

const std::string kVariants = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/variants/";

struct Received {
  int bitmaps = 0;
  std::string dib;
  double corners[4] = {};
};
Received gReceived;

DWORD U32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

int WINAPI Sink(const ZRI_RECORD *r, ULONG_PTR) {
  if (r->head.type != ZRI_BITMAP) return 1;
  ++gReceived.bitmaps;
  const BYTE *d = r->bitmap.bitmap;
  // The filter checked the DIB against its block: header, table and rows.
  DWORD colours = U32(d + 32) ? U32(d + 32) : (d[14] <= 8 ? 1u << d[14] : 0);
  LONG w = static_cast<LONG>(U32(d + 4)), h = static_cast<LONG>(U32(d + 8));
  size_t stride = (size_t(w) * d[14] + 31) / 32 * 4;
  gReceived.dib.assign(reinterpret_cast<const char *>(d), U32(d) + colours * 4 + stride * size_t(h < 0 ? -h : h));
  const double corners[4] = {r->bitmap.x1, r->bitmap.y1, r->bitmap.x2, r->bitmap.y2};
  memcpy(gReceived.corners, corners, sizeof corners);
  return 1;
}

// gm's decoding of an image of a file (the first unless asked), in RGB (a
// CMYK file's inks too), or a picture of width 0 with what gm said.
Picture GmPixels(const std::string &file, std::string *error, int image = 0) {
  std::string size, out;
  Picture p;
  const std::string which = "'" + file + "[" + std::to_string(image) + "]'";
  if (zrtest::RunCommand("gm identify -format '%w %h\\n' " + which + " 2>&1", &size) != 0 ||
      sscanf(size.c_str(), "%d %d", &p.width, &p.height) != 2 ||
      zrtest::RunCommand("gm convert " + which + " -colorspace RGB -depth 8 rgb:- 2>&1", &out) != 0 ||
      out.size() != size_t(p.width) * size_t(p.height) * 3) {
    *error = size + out.substr(0, 300);
    return Picture{};
  }
  p.rgb.resize(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    auto *s = reinterpret_cast<const uint8_t *>(out.data() + 3 * i);
    p.rgb[i] = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
  }
  return p;
}

// A BMP file of a packed DIB of 1, 4, 8 or 24 bits.
std::string BmpFile(const std::string &dib) {
  const BYTE *d = reinterpret_cast<const BYTE *>(dib.data());
  const DWORD colours = U32(d + 32) ? U32(d + 32) : (d[14] <= 8 ? 1u << d[14] : 0);
  std::string file = "BM";
  for (DWORD v : {DWORD(14 + dib.size()), DWORD(0), DWORD(14 + U32(d) + colours * 4)})
    for (int i = 0; i < 4; ++i) file += static_cast<char>(v >> (8 * i));
  return file + dib;
}

// How a file's pixels are held against the reference's.
enum class Compare {
  kExact,
  kLossy,  // JPEG: a peak signal-to-noise ratio of 40 dB at least
};

Compare HowCompared(const std::string &name) {
  if (name.rfind("jpg-", 0) == 0) return Compare::kLossy;
  return Compare::kExact;
}

// "" when the two are alike as `how` asks, else how they differ.
std::string Difference(const Picture &got, const Picture &want, Compare how) {
  if (how == Compare::kExact || got.width != want.width || got.height != want.height)
    return accutest::FirstDifference(got, want);
  double sum = 0;
  for (size_t i = 0; i < got.rgb.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int d = int(got.rgb[i] >> shift & 255) - int(want.rgb[i] >> shift & 255);
      sum += double(d) * d;
    }
  const double mse = sum / double(got.rgb.size() * 3);
  const double psnr = mse == 0 ? 99 : 10 * log10(255.0 * 255.0 / mse);
  return psnr >= 40 ? "" : "PSNR " + std::to_string(psnr) + " dB";
}

class Variants : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(std::string(ZRTEST_BIN_DIR) + "/ZRIBIT32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS));
    memcpy(&table, lib.table.data(), sizeof table);
    table.recordSink = Sink;
    instance = lib.Open(host.Caller("Variants"));
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    if (instance) lib.Close(instance);
  }
  // The import's result; its bitmap in gReceived.
  int Import(const std::string &file) {
    gReceived = Received{};
    ZRI_REQUEST request{ZRIF_IMPORT, file.c_str(), &table, 0, nullptr};
    return table.importFile(instance, &request);
  }

  // The file through the filter against its reference.
  void Check(const std::string &file, Compare how);

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
};

void Variants::Check(const std::string &file, Compare how) {
  host.Clear();
  const int result = Import(file);
  if (result != ZRIR_DONE) {
    std::string said;
    for (const zrtest::Report &r : host.Texts()) said += " \"" + r.text + "\"";
    ADD_FAILURE() << "the import answers " << result << said;
    return;
  }
  ASSERT_EQ(gReceived.bitmaps, 1);
  const Picture got =
      accutest::DibPicture(reinterpret_cast<const uint8_t *>(gReceived.dib.data()), gReceived.dib.size());
  ASSERT_GT(got.width, 0) << "the record's DIB is not one of 1, 4, 8 or 24 bits";
  // Upright, a unit a pixel.
  EXPECT_EQ(std::vector<double>(gReceived.corners, gReceived.corners + 4),
            (std::vector<double>{0, 0, double(got.width), double(got.height)}));
  const std::string want = fs::exists(file + ".want.png") ? file + ".want.png" : file;
  std::string error;
  const Picture reference = GmPixels(want, &error);
  ASSERT_GT(reference.width, 0) << error;
  EXPECT_EQ(Difference(got, reference, how), "");
  // Another reader of the DIB sees the same: its table holds every colour
  // its pixels use.
  const Picture again = GmPixels(dir.Write("record.bmp", BmpFile(gReceived.dib)), &error);
  EXPECT_EQ(accutest::FirstDifference(again, got), "") << "gm's reading of the record's DIB: " << error;
}

TEST_F(Variants, EachLayoutDecodesAsTheReferenceDecodesIt) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(kVariants)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".want.") == std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << "no fixtures in " << kVariants;
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    Check(kVariants + name, HowCompared(name));
  }
}

// The filter reads a GIF file's first image; the image library reads each.
TEST(VariantImages, EachImageOfAFileOfSeveralDecodesAsGmDecodesIt) {
  accutest::Library lib;
  ASSERT_TRUE(lib.Bound());
  const std::string file = kVariants + "gif-frames-gm.gif";
  for (int image = 0; image < 3; ++image) {
    SCOPED_TRACE(image);
    HFILE f = _lopen(file.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    const int handle = lib.t.decompressBitmapFd(f, 0, image);
    _lclose(f);
    ASSERT_GE(handle, 0);
    std::string error;
    const Picture want = GmPixels(file, &error, image);
    ASSERT_GT(want.width, 0) << error;
    EXPECT_EQ(accutest::FirstDifference(accutest::ImagePicture(lib, handle), want), "");
    lib.t.deleteBitmap(handle);
  }
}

}  // namespace
