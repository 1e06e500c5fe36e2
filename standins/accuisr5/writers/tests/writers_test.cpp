// The rules of the hand-coded writers: which types they write, refuse or
// leave to the library, the images they refuse, the depths each format
// holds and the size limit of each.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "accuisr5.h"
#include "bytes.h"
#include "images.h"
#include "writers.h"

namespace {

using accutest::MakeImage;

// The types written here.
const int kHandTypes[] = {IMG_TYPE_BMP, IMG_TYPE_PCX, IMG_TYPE_DCX, IMG_TYPE_TGA, IMG_TYPE_XBM, IMG_TYPE_XWD,
                          IMG_TYPE_RAS, IMG_TYPE_PCT, IMG_TYPE_WPG, IMG_TYPE_ICO, IMG_TYPE_MAC, IMG_TYPE_CUT,
                          IMG_TYPE_EPS, IMG_TYPE_PSD, IMG_TYPE_MSP, IMG_TYPE_IFF, IMG_TYPE_IMG, IMG_TYPE_CLP};

TEST(Dispatch, RefusesTheTypesWithoutAWriter) {
  accutest::TestImage image = MakeImage(8, 4, 4);
  for (int type : {IMG_TYPE_LV, IMG_TYPE_GX2, IMG_TYPE_KFX, IMG_TYPE_ICA, IMG_TYPE_301, IMG_TYPE_ATT, IMG_TYPE_TXT,
                   IMG_TYPE_PCD}) {
    accu::WriteOutput out;
    EXPECT_EQ(accu::WriteHandFormat(type, image.view, out), IMG_ERR_UNSUPPORTED) << type;
    EXPECT_TRUE(out.bytes.empty());
  }
}

TEST(Dispatch, LeavesTheOtherTypesToTheLibrary) {
  accutest::TestImage image = MakeImage(8, 4, 4);
  for (int type : std::initializer_list<int>{
           IMG_TYPE_TIF, IMG_TYPE_GIF, IMG_TYPE_WMF, 7,  8,  9,   10, 12, IMG_TYPE_JPG, 16, 17, IMG_TYPE_CAL, 32, 33,
           IMG_TYPE_XPM, 40,           IMG_TYPE_PNG, -1, 43, 1000}) {
    accu::WriteOutput out;
    EXPECT_EQ(accu::WriteHandFormat(type, image.view, out), accu::kNotHandWritten) << type;
    EXPECT_TRUE(out.bytes.empty());
  }
}

// Views that do not describe a readable image: each is refused by every
// writer, with nothing written.
TEST(Dispatch, RefusesViewsThatAreNoImage) {
  struct Bad {
    const char *what;
    void (*spoil)(accu::RasterView &);
  };
  const Bad bad[] = {
      {"no width", [](accu::RasterView &v) { v.width = 0; }},
      {"negative height", [](accu::RasterView &v) { v.height = -4; }},
      {"2 bits", [](accu::RasterView &v) { v.bitsPerPixel = 2; }},
      {"32 bits", [](accu::RasterView &v) { v.bitsPerPixel = 32; }},
      {"no bits", [](accu::RasterView &v) { v.bits = nullptr; }},
      {"rows shorter than the pixels", [](accu::RasterView &v) { v.stride = 2; }},
      {"rows past the address space", [](accu::RasterView &v) { v.stride = SIZE_MAX / 2; }},
      {"more colours than the depth holds", [](accu::RasterView &v) { v.colours = 3; }},
      {"colours without a palette", [](accu::RasterView &v) { v.palette = nullptr; }},
      {"negative colours", [](accu::RasterView &v) { v.colours = -1; }},
  };
  accutest::TestImage image = MakeImage(1, 20, 4);
  for (const Bad &b : bad) {
    accu::RasterView view = image.view;
    b.spoil(view);
    for (int type : kHandTypes) {
      accu::WriteOutput out;
      out.bytes = {1, 2, 3};
      EXPECT_EQ(accu::WriteHandFormat(type, view, out), IMG_ERR_NOBITMAP) << b.what << ", type " << type;
      EXPECT_TRUE(out.bytes.empty()) << b.what;
    }
  }
  accutest::TestImage rgb = MakeImage(24, 4, 4);
  rgb.view.colours = 2;
  rgb.view.palette = image.view.palette;
  accu::WriteOutput out;
  EXPECT_EQ(accu::WriteHandFormat(IMG_TYPE_BMP, rgb.view, out), IMG_ERR_NOBITMAP) << "a palette at 24 bits";
}

// An indexed image may use fewer palette entries than its depth allows.
TEST(Dispatch, TakesAShortPalette) {
  for (int type : kHandTypes) {
    int written = 0;
    for (int bits : {1, 8}) {
      accutest::TestImage image = MakeImage(bits, 6, 3);
      image.view.colours = bits == 1 ? 1 : 5;
      accu::WriteOutput out;
      int result = accu::WriteHandFormat(type, image.view, out);
      EXPECT_TRUE(result == 0 || result == IMG_ERR_COLOURS) << type << " at " << bits << ": " << result;
      if (result != 0) continue;
      ++written;
      EXPECT_FALSE(out.bytes.empty());
    }
    EXPECT_GT(written, 0) << type;
  }
}

// An image of any size whose bits are all zero, without the memory: the
// pages are mapped, read as zeros and never written.
class ZeroImage {
 public:
  ZeroImage(int bits, int width, int height) {
    view_.width = width;
    view_.height = height;
    view_.bitsPerPixel = bits;
    view_.stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    size_ = view_.stride * size_t(height);
    void *p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
    bits_ = p;
    view_.bits = static_cast<const uint8_t *>(p);
    if (bits <= 8) {
      view_.colours = 1 << bits;
      palette_.assign(size_t(view_.colours) * 4, 0);
      for (int i = 0; i < view_.colours; ++i) memset(&palette_[size_t(i) * 4], i * 255 / (view_.colours - 1), 3);
      view_.palette = palette_.data();
    }
  }
  ~ZeroImage() {
    if (bits_) munmap(bits_, size_);
  }
  const accu::RasterView &view() const { return view_; }

 private:
  accu::RasterView view_;
  std::vector<uint8_t> palette_;
  void *bits_ = nullptr;
  size_t size_ = 0;
};

struct Limit {
  const char *what;
  int type;
  int bits;
  int width;
  int height;
  int result;
};

// At each format's limit the image is written; one past it, refused.
const Limit kLimits[] = {
    {"BMP, wide", IMG_TYPE_BMP, 24, 65536, 1, 0},
    {"BMP, a file of 4 GiB", IMG_TYPE_BMP, 24, 65536, 21846, IMG_ERR_RANGE},
    {"PCX, 65535 wide", IMG_TYPE_PCX, 1, 65535, 2, 0},
    {"PCX, 65536 wide", IMG_TYPE_PCX, 1, 65536, 2, IMG_ERR_RANGE},
    {"PCX, 65535 high", IMG_TYPE_PCX, 8, 2, 65535, 0},
    {"PCX, 65536 high", IMG_TYPE_PCX, 8, 2, 65536, IMG_ERR_RANGE},
    {"PCX, rows of 65534 bytes", IMG_TYPE_PCX, 24, 65534, 1, 0},
    {"DCX, 65536 wide", IMG_TYPE_DCX, 24, 65536, 1, IMG_ERR_RANGE},
    {"DCX, 65536 high", IMG_TYPE_DCX, 4, 1, 65536, IMG_ERR_RANGE},
    {"IFF, a FORM of 4 GiB at worst", IMG_TYPE_IFF, 24, 65535, 21676, IMG_ERR_RANGE},
    {"TGA, 65535 wide", IMG_TYPE_TGA, 24, 65535, 1, 0},
    {"TGA, 65536 wide", IMG_TYPE_TGA, 24, 65536, 1, IMG_ERR_RANGE},
    {"TGA, 65535 high", IMG_TYPE_TGA, 8, 1, 65535, 0},
    {"TGA, 65536 high", IMG_TYPE_TGA, 8, 1, 65536, IMG_ERR_RANGE},
    {"XWD, rows of 4 GiB", IMG_TYPE_XWD, 24, 1 << 30, 1, IMG_ERR_RANGE},
    {"XWD, wide", IMG_TYPE_XWD, 24, 100000, 1, 0},
    {"RAS, 2 GiB of pixels", IMG_TYPE_RAS, 8, 65536, 32768, IMG_ERR_RANGE},
    {"RAS, wide", IMG_TYPE_RAS, 24, 100000, 1, 0},
    {"XBM, wide", IMG_TYPE_XBM, 1, 100000, 1, 0},
    {"ICO, 256 x 256", IMG_TYPE_ICO, 24, 256, 256, 0},
    {"ICO, 257 wide", IMG_TYPE_ICO, 4, 257, 1, IMG_ERR_RANGE},
    {"ICO, 257 high", IMG_TYPE_ICO, 1, 1, 257, IMG_ERR_RANGE},
    {"CLP, a DIB of 4 GiB", IMG_TYPE_CLP, 24, 65536, 21846, IMG_ERR_RANGE},
    {"CLP, wide", IMG_TYPE_CLP, 24, 65536, 1, 0},
    {"PSD, 30000 wide", IMG_TYPE_PSD, 24, 30000, 1, 0},
    {"PSD, 30001 wide", IMG_TYPE_PSD, 24, 30001, 1, IMG_ERR_RANGE},
    {"PSD, 30000 high", IMG_TYPE_PSD, 8, 1, 30000, 0},
    {"PSD, 30001 high", IMG_TYPE_PSD, 1, 1, 30001, IMG_ERR_RANGE},
    {"MSP, 65535 wide", IMG_TYPE_MSP, 1, 65535, 1, 0},
    {"MSP, 65536 wide", IMG_TYPE_MSP, 1, 65536, 1, IMG_ERR_RANGE},
    {"MSP, 65536 high", IMG_TYPE_MSP, 1, 1, 65536, IMG_ERR_RANGE},
    {"EPS, wide", IMG_TYPE_EPS, 24, 100000, 1, 0},
    {"PCT, 32767 wide", IMG_TYPE_PCT, 1, 32767, 1, 0},
    {"PCT, 32768 wide", IMG_TYPE_PCT, 1, 32768, 1, IMG_ERR_RANGE},
    {"PCT, 32767 high", IMG_TYPE_PCT, 1, 1, 32767, 0},
    {"PCT, 32768 high", IMG_TYPE_PCT, 8, 1, 32768, IMG_ERR_RANGE},
    {"PCT, rows of 16382 bytes", IMG_TYPE_PCT, 8, 16382, 1, 0},
    {"PCT, rows of 16384 bytes", IMG_TYPE_PCT, 8, 16383, 1, IMG_ERR_RANGE},
    {"PCT, 4095 wide at 24 bits", IMG_TYPE_PCT, 24, 4095, 1, 0},
    {"PCT, 4096 wide at 24 bits", IMG_TYPE_PCT, 24, 4096, 1, IMG_ERR_RANGE},
    {"WPG, 65535 wide", IMG_TYPE_WPG, 1, 65535, 1, 0},
    {"WPG, 65536 wide", IMG_TYPE_WPG, 1, 65536, 1, IMG_ERR_RANGE},
    {"WPG, 65535 high", IMG_TYPE_WPG, 8, 1, 65535, 0},
    {"WPG, 65536 high", IMG_TYPE_WPG, 8, 1, 65536, IMG_ERR_RANGE},
    {"MAC, 576 x 720", IMG_TYPE_MAC, 1, 576, 720, 0},
    {"MAC, 577 wide", IMG_TYPE_MAC, 1, 577, 1, IMG_ERR_RANGE},
    {"MAC, 721 high", IMG_TYPE_MAC, 1, 1, 721, IMG_ERR_RANGE},
    {"CUT, rows coded in 65535 bytes", IMG_TYPE_CUT, 8, 65022, 1, 0},
    {"CUT, rows coded in 65536 bytes", IMG_TYPE_CUT, 8, 65023, 1, IMG_ERR_RANGE},
    {"CUT, 65535 high", IMG_TYPE_CUT, 8, 1, 65535, 0},
    {"CUT, 65536 high", IMG_TYPE_CUT, 8, 1, 65536, IMG_ERR_RANGE},
    {"IFF, 65535 wide", IMG_TYPE_IFF, 24, 65535, 1, 0},
    {"IFF, 65536 wide", IMG_TYPE_IFF, 1, 65536, 1, IMG_ERR_RANGE},
    {"IFF, 65536 high", IMG_TYPE_IFF, 8, 1, 65536, IMG_ERR_RANGE},
    {"IMG, 32767 wide", IMG_TYPE_IMG, 4, 32767, 1, 0},
    {"IMG, 32768 wide", IMG_TYPE_IMG, 4, 32768, 1, IMG_ERR_RANGE},
    {"IMG, 32767 high", IMG_TYPE_IMG, 1, 1, 32767, 0},
    {"IMG, 32768 high", IMG_TYPE_IMG, 1, 1, 32768, IMG_ERR_RANGE},
};

class Limits : public testing::TestWithParam<Limit> {};

TEST_P(Limits, WritesUpToTheLimitAndRefusesPastIt) {
  const Limit &l = GetParam();
  ZeroImage image(l.bits, l.width, l.height);
  ASSERT_NE(image.view().bits, nullptr);
  accu::WriteOutput out;
  EXPECT_EQ(accu::WriteHandFormat(l.type, image.view(), out), l.result);
  EXPECT_EQ(out.bytes.empty(), l.result != 0);
}

std::string CaseName(const char *what) {
  std::string s;
  for (const char *p = what; *p; ++p) s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Formats, Limits, testing::ValuesIn(kLimits),
                         [](const testing::TestParamInfo<Limit> &info) { return CaseName(info.param.what); });

struct Depth {
  int type;
  int bits;
};

// Depths a format cannot hold (the library reduces the image before it
// saves; anything else that reaches a writer is refused).
const Depth kRefusedDepths[] = {
    {IMG_TYPE_TGA, 1},  {IMG_TYPE_TGA, 4}, {IMG_TYPE_RAS, 4}, {IMG_TYPE_XBM, 4}, {IMG_TYPE_XBM, 8},
    {IMG_TYPE_XBM, 24}, {IMG_TYPE_PSD, 4}, {IMG_TYPE_MSP, 4}, {IMG_TYPE_MSP, 8}, {IMG_TYPE_MSP, 24},
};

TEST(Depths, AFormatRefusesADepthItCannotHold) {
  for (const Depth &d : kRefusedDepths) {
    accutest::TestImage image = MakeImage(d.bits, 9, 5);
    accu::WriteOutput out;
    EXPECT_EQ(accu::WriteHandFormat(d.type, image.view, out), IMG_ERR_COLOURS) << d.type << " at " << d.bits;
    EXPECT_TRUE(out.bytes.empty());
  }
}

// Inputs for the run-length coders: empty, single bytes, runs at and past
// the longest a code holds, literals at and past the longest, and mixtures.
std::vector<std::vector<uint8_t>> CoderInputs() {
  std::vector<std::vector<uint8_t>> inputs = {{}, {7}, {0x80}, {1, 1}, {1, 2}, {0, 0, 0, 1}};
  for (size_t n : {126, 127, 128, 129, 130, 255, 256, 257, 300}) {
    inputs.push_back(std::vector<uint8_t>(n, 0xC3));
    std::vector<uint8_t> varied(n);
    for (size_t i = 0; i < n; ++i) varied[i] = uint8_t(i * 7 + 1);
    inputs.push_back(varied);
    std::vector<uint8_t> mixed(n);
    for (size_t i = 0; i < n; ++i) mixed[i] = uint8_t(i % 50 < 3 ? i : (i / 50) * 3);
    inputs.push_back(mixed);
  }
  return inputs;
}

// PackBits: a count c of 0 to 127 for c + 1 bytes that follow, 257 - c for
// a run of c bytes (129 to 255); 128 is never written.
TEST(Coders, PackBitsDecodesToItsInput) {
  for (const std::vector<uint8_t> &in : CoderInputs()) {
    std::vector<uint8_t> code;
    accu::PackBits(in.data(), in.size(), code);
    std::vector<uint8_t> back;
    for (size_t i = 0; i < code.size();) {
      unsigned c = code[i++];
      ASSERT_NE(c, 128u);
      if (c < 128) {
        ASSERT_LE(i + c + 1, code.size());
        back.insert(back.end(), code.begin() + long(i), code.begin() + long(i + c + 1));
        i += c + 1;
      } else {
        ASSERT_LT(i, code.size());
        back.insert(back.end(), 257 - c, code[i++]);
      }
    }
    EXPECT_EQ(back, in) << in.size() << " bytes";
    EXPECT_LE(code.size(), in.size() + (in.size() + 127) / 128) << in.size() << " bytes";
  }
}

// Dr. Halo and WordPerfect runs: 0x80 + k and a byte, or k and k bytes,
// with k from 1 to 127 (0 and 0x80 mean other things to readers).
TEST(Coders, HighBitRunsDecodeToTheirInput) {
  for (const std::vector<uint8_t> &in : CoderInputs()) {
    std::vector<uint8_t> code;
    accu::HighBitRuns(in.data(), in.size(), code);
    std::vector<uint8_t> back;
    for (size_t i = 0; i < code.size();) {
      unsigned c = code[i++];
      ASSERT_NE(c & 0x7F, 0u);
      if (c < 128) {
        ASSERT_LE(i + c, code.size());
        back.insert(back.end(), code.begin() + long(i), code.begin() + long(i + c));
        i += c;
      } else {
        ASSERT_LT(i, code.size());
        back.insert(back.end(), c & 0x7F, code[i++]);
      }
    }
    EXPECT_EQ(back, in) << in.size() << " bytes";
  }
}

unsigned Be16(const std::vector<uint8_t> &b, size_t at) { return unsigned(b.at(at)) << 8 | b.at(at + 1); }
unsigned Le16(const std::vector<uint8_t> &b, size_t at) { return b.at(at) | unsigned(b.at(at + 1)) << 8; }
uint32_t Le32(const std::vector<uint8_t> &b, size_t at) { return Le16(b, at) | uint32_t(Le16(b, at + 2)) << 16; }

accu::WriteOutput Written(int type, const accutest::TestImage &image) {
  accu::WriteOutput out;
  EXPECT_EQ(accu::WriteHandFormat(type, image.view, out), 0);
  return out;
}

// The pixel opcodes of a picture as written here, each a band of the
// picture: where it lies and how its rows are laid out.
struct PictBand {
  bool direct = false;
  unsigned rowBytes = 0, packType = 0, components = 0;
  int left = 0, width = 0;
};

// Reads the pixel opcodes of a picture of `width` × `height` by the published
// framing of packed rows (unpacked under 8 row bytes, a word of byte count
// past 250, a byte up to it), checking that GraphicsMagick's framing (a word
// past 200 row bytes for indexed rows; for direct pixels by width ×
// components: unpacked under 8, a word past 200) takes each row alike, and
// decodes the pixels into `rgb` (0xRRGGBB from the top left).
bool ReadPict(const std::vector<uint8_t> &f, int width, int height, std::vector<PictBand> &bands,
              std::vector<uint32_t> &rgb, std::string &error) {
  auto be16 = [&](size_t at) { return at + 2 <= f.size() ? Be16(f, at) : 0x10000u; };
  if (f.size() < 566 || be16(522) != 0x0011 || be16(524) != 0x02FF || be16(526) != 0x0C00 || be16(552) != 1) {
    error = "no version 2 header";
    return false;
  }
  rgb.assign(size_t(width) * size_t(height), 0xFF000000u);
  size_t p = 564;
  for (;;) {
    unsigned op = be16(p);
    p += 2;
    if (op == 0x00FF) break;
    if (op != 0x0098 && op != 0x009A) {
      error = "opcode " + std::to_string(op) + " at " + std::to_string(p - 2);
      return false;
    }
    PictBand band;
    band.direct = op == 0x009A;
    if (band.direct) p += 4;
    band.rowBytes = be16(p) & 0x3FFF;
    const unsigned bw = be16(p + 8) - be16(p + 4), bits = be16(p + 28);
    band.packType = be16(p + 12);
    band.components = be16(p + 30);
    p += 46;
    std::vector<uint32_t> table;
    if (!band.direct) {
      const unsigned n = be16(p + 6) + 1;
      for (unsigned i = 0; i < n; ++i) {
        const size_t e = p + 8 + size_t(i) * 8;
        table.push_back((be16(e + 2) >> 8) << 16 | (be16(e + 4) >> 8) << 8 | be16(e + 6) >> 8);
      }
      p += 8 + size_t(n) * 8;
    }
    band.left = int(be16(p + 10));
    band.width = int(be16(p + 14)) - band.left;
    if (be16(p) != 0 || be16(p + 2) != 0 || be16(p + 6) != bw || be16(p + 4) != unsigned(height) ||
        band.width != int(bw) || band.left + band.width > width) {
      error = "a band's rectangles do not fit the picture";
      return false;
    }
    p += 18;
    bands.push_back(band);
    const size_t unpacked = band.direct ? size_t(bw) * band.components : band.rowBytes;
    const size_t gmBytes = band.direct ? unpacked : band.rowBytes;
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> row;
      if (band.rowBytes < 8 || (band.direct && gmBytes < 8)) {
        if (band.rowBytes >= 8 || gmBytes >= 8 || unpacked != band.rowBytes) {
          error = "an unpacked row framed two ways";
          return false;
        }
        if (p + unpacked > f.size()) return error = "the rows run past the end", false;
        row.assign(f.begin() + long(p), f.begin() + long(p + unpacked));
        p += unpacked;
      } else {
        const bool word = band.rowBytes > 250;
        if (word != (gmBytes > 200)) {
          error = "a byte count framed two ways";
          return false;
        }
        const size_t n = word ? be16(p) : (p < f.size() ? f[p] : 0);
        p += word ? 2 : 1;
        if (p + n > f.size()) return error = "the rows run past the end", false;
        for (size_t i = p; i < p + n;) {
          unsigned c = f[i++];
          if (c < 128) {
            row.insert(row.end(), f.begin() + long(i), f.begin() + long(std::min(i + c + 1, p + n)));
            i += c + 1;
          } else if (c > 128 && i < p + n) {
            row.insert(row.end(), 257 - c, f[i++]);
          }
        }
        p += n;
      }
      if (row.size() != unpacked) {
        error = "a row of " + std::to_string(row.size()) + " bytes, not " + std::to_string(unpacked);
        return false;
      }
      for (unsigned x = 0; x < bw; ++x) {
        uint32_t c;
        if (band.direct) {
          const size_t a = band.components - 3;
          if (a && row[x] != 0xFF) return error = "a pixel not opaque", false;
          c = uint32_t(row[(a + 0) * bw + x]) << 16 | uint32_t(row[(a + 1) * bw + x]) << 8 | row[(a + 2) * bw + x];
        } else {
          const unsigned v = row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1u << bits) - 1);
          if (v >= table.size()) return error = "an index past the colour table", false;
          c = table[v];
        }
        rgb[size_t(y) * size_t(width) + size_t(band.left) + x] = c;
      }
    }
    if (p % 2) ++p;
  }
  if (p != f.size()) return error = "bytes after the end of the picture", false;
  for (uint32_t c : rgb)
    if (c >> 24) return error = "pixels no band covers", false;
  return true;
}

// Every width at each depth, and the largest: the rows are framed alike by
// the published rule and by GraphicsMagick's, and hold the image. Indexed
// rows of 201 to 250 bytes go as two bands, the first of 128 bytes of
// pixels; 24-bit images 1, 2 and 63 to 66 wide carry an alpha plane.
TEST(Pict, EveryWidthIsFramedAlikeByTheReadersRules) {
  struct Depth {
    int bits, most;
  };
  for (const Depth d : {Depth{1, 2100}, Depth{4, 520}, Depth{8, 270}, Depth{24, 300}}) {
    std::vector<int> widths;
    for (int w = 1; w <= d.most; ++w) widths.push_back(w);
    widths.push_back(d.bits == 24 ? 4095 : std::min(32767, 8 * 16382 / d.bits));
    for (int w : widths) {
      SCOPED_TRACE(std::to_string(d.bits) + " bits, " + std::to_string(w) + " wide");
      accutest::TestImage image = MakeImage(d.bits, w, 2);
      accu::WriteOutput out = Written(IMG_TYPE_PCT, image);
      std::vector<PictBand> bands;
      std::vector<uint32_t> rgb;
      std::string error;
      ASSERT_TRUE(ReadPict(out.bytes, w, 2, bands, rgb, error)) << error;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(rgb[size_t(y) * size_t(w) + size_t(x)], image.view.Rgb(x, y)) << "(" << x << ", " << y << ")";
      const uint64_t rowBytes = (uint64_t(w) * (d.bits == 24 ? 32 : d.bits) + 15) / 16 * 2;
      if (d.bits == 24) {
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_TRUE(bands[0].direct);
        EXPECT_EQ(bands[0].rowBytes, rowBytes);
        EXPECT_EQ(bands[0].packType, 4u);
        EXPECT_EQ(bands[0].components, w <= 2 || (w >= 63 && w <= 66) ? 4u : 3u);
      } else if (rowBytes > 200 && rowBytes <= 250) {
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_EQ(bands[0].width, 1024 / d.bits);
        EXPECT_EQ(bands[0].rowBytes, 128u);
        EXPECT_EQ(bands[1].left, 1024 / d.bits);
      } else {
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0].rowBytes, rowBytes);
      }
    }
  }
}

// A one-pixel 24-bit row is under 8 bytes: unpacked, as its 32-bit pixel
// (opaque, red, green, blue), which is also its four planes of one byte.
TEST(Pict, AOnePixelRowGoesUnpacked) {
  accutest::TestImage image = MakeImage(24, 1, 2);
  accu::WriteOutput out = Written(IMG_TYPE_PCT, image);
  EXPECT_EQ(Be16(out.bytes, 570), 0x8004u);
  EXPECT_EQ(Be16(out.bytes, 582), 4u);  // packed by component
  EXPECT_EQ(Be16(out.bytes, 600), 4u);  // four of them
  const size_t rows = 570 + 2 + 44 + 18;
  ASSERT_EQ(out.bytes.size(), rows + 8 + 2);
  for (int y = 0; y < 2; ++y) {
    uint32_t c = image.view.Rgb(0, y);
    const uint8_t want[4] = {0xFF, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    EXPECT_EQ(memcmp(&out.bytes[rows + size_t(y) * 4], want, 4), 0) << y;
  }
}

// GEM's own readers give 16-colour pictures fixed colours; the palette
// rides in the XIMG extension of the header, levels 0 to 1000.
TEST(GemImg, SixteenColoursCarryTheirPalette) {
  accutest::TestImage image = MakeImage(4, 9, 2);
  accu::WriteOutput out = Written(IMG_TYPE_IMG, image);
  ASSERT_GT(out.bytes.size(), 118u);
  EXPECT_EQ(Be16(out.bytes, 2), 59u);
  EXPECT_EQ(Be16(out.bytes, 4), 4u);
  EXPECT_EQ(std::string(out.bytes.begin() + 16, out.bytes.begin() + 20), "XIMG");
  for (int i = 0; i < 16; ++i) {
    const uint8_t *q = &image.palette[size_t(i) * 4];
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Be16(out.bytes, 22 + size_t(i) * 6 + size_t(k) * 2), (q[2 - k] * 1000u + 127) / 255) << i;
  }
  accutest::TestImage mono = MakeImage(1, 9, 2);
  EXPECT_EQ(Be16(Written(IMG_TYPE_IMG, mono).bytes, 2), 8u);
}

// A 16-colour GEM image read back: the XIMG palette (as 0xRRGGBB) and each
// pixel's value, from the solid runs and bit strings written here.
bool ReadGemImg(const std::vector<uint8_t> &f, std::vector<uint32_t> &palette, std::vector<unsigned> &values,
                std::string &error) {
  if (f.size() < 118 || Be16(f, 2) != 59 || Be16(f, 4) != 4 || std::string(f.begin() + 16, f.begin() + 20) != "XIMG")
    return error = "no 16-colour XIMG header", false;
  const size_t w = Be16(f, 12), h = Be16(f, 14), planeBytes = (w + 7) / 8;
  palette.clear();
  for (size_t i = 0; i < 16; ++i) {
    uint32_t c = 0;
    for (size_t k = 0; k < 3; ++k) c = c << 8 | (Be16(f, 22 + i * 6 + k * 2) * 255 + 500) / 1000;
    palette.push_back(c);
  }
  values.assign(w * h, 0);
  size_t p = 118;
  for (size_t y = 0; y < h; ++y)
    for (unsigned plane = 0; plane < 4; ++plane) {
      std::vector<uint8_t> bytes;
      while (bytes.size() < planeBytes) {
        if (p >= f.size()) return error = "the rows run past the end", false;
        const unsigned c = f[p++];
        if (c == 0x80) {
          const size_t n = p < f.size() ? f[p++] : 0;
          if (n == 0 || p + n > f.size()) return error = "a bad bit string", false;
          bytes.insert(bytes.end(), f.begin() + long(p), f.begin() + long(p + n));
          p += n;
        } else if (c & 0x7F) {
          bytes.insert(bytes.end(), c & 0x7F, c & 0x80 ? 0xFF : 0x00);
        } else {
          return error = "a code not written here", false;
        }
      }
      if (bytes.size() != planeBytes) return error = "a plane past its row", false;
      for (size_t x = 0; x < w; ++x)
        if (bytes[x / 8] & (0x80 >> (x % 8))) values[y * w + x] |= 1u << plane;
    }
  if (p != f.size()) return error = "bytes after the rows", false;
  return true;
}

// Readers without the XIMG palette show a pixel value in GEM's colour of
// it; readers with it, in its colour there. When the image's colours are
// among GEM's sixteen (in GEM's levels or the standard palette's), each
// pixel is written as the value of its colour's GEM counterpart, so both
// show it; else as its own index, with its palette.
TEST(GemImg, StandardColoursTakeGemsFixedValues) {
  // GEM's value of each colour, in its levels and in the standard ones.
  auto gemValue = [](uint32_t c) {
    for (unsigned g = 0; g < 16; ++g)
      if (accutest::kGemColours[g] == c || accutest::kGemStandardColours[g] == c) return int(g);
    return -1;
  };
  struct Palette {
    const char *what;
    std::vector<uint32_t> colours;
    bool gemOrder;
  };
  std::vector<uint32_t> standard(std::begin(accutest::kStandardColours), std::end(accutest::kStandardColours));
  std::vector<uint32_t> gem, shuffled, twice = standard;
  gem.assign(std::begin(accutest::kGemColours), std::end(accutest::kGemColours));
  for (int i = 0; i < 16; ++i) shuffled.push_back(standard[size_t(i * 7 % 16)]);
  twice[3] = twice[0];
  const Palette palettes[] = {
      {"the standard palette", standard, true},
      {"GEM's own colours in GEM's order", gem, true},
      {"the standard colours shuffled", shuffled, true},
      {"five standard colours", {0xFFFFFF, 0x000000, 0x800000, 0xC0C0C0, 0x0000FF}, true},
      {"colours of their own", {}, false},
      {"a standard colour twice", twice, false},
  };
  for (const Palette &pal : palettes) {
    SCOPED_TRACE(pal.what);
    accutest::TestImage image = MakeImage(4, 21, 3);
    if (!pal.colours.empty()) {
      image.view.colours = int(pal.colours.size());
      for (size_t i = 0; i < 16; ++i) {
        uint32_t c = i < pal.colours.size() ? pal.colours[i] : 0;
        image.palette[i * 4] = uint8_t(c);
        image.palette[i * 4 + 1] = uint8_t(c >> 8);
        image.palette[i * 4 + 2] = uint8_t(c >> 16);
      }
      for (uint8_t &byte : image.bits)  // indices within the palette
        byte = uint8_t((byte >> 4) % pal.colours.size() << 4 | (byte & 15) % pal.colours.size());
    }
    std::vector<uint32_t> ximg;
    std::vector<unsigned> values;
    std::string error;
    ASSERT_TRUE(ReadGemImg(Written(IMG_TYPE_IMG, image).bytes, ximg, values, error)) << error;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 21; ++x) {
        const unsigned v = values[size_t(y) * 21 + size_t(x)];
        const uint32_t c = image.view.Rgb(x, y);
        EXPECT_EQ(ximg[v], c) << "(" << x << ", " << y << ") through the palette";
        if (pal.gemOrder)
          EXPECT_EQ(int(v), gemValue(c)) << "(" << x << ", " << y << ")";
        else
          EXPECT_EQ(v, image.view.Index(x, y)) << "(" << x << ", " << y << ")";
      }
  }
}

// The palette beside a CUT picture: blocks of 512 bytes, no colour across
// two of them.
TEST(Cut, ThePaletteFileLiesInBlocks) {
  accutest::TestImage image = MakeImage(8, 5, 3);
  accu::WriteOutput out = Written(IMG_TYPE_CUT, image);
  EXPECT_EQ(out.companionExtension, "pal");
  const std::vector<uint8_t> &pal = out.companion;
  ASSERT_EQ(pal.size(), 2048u);  // 78, 85, 85 and 8 colours
  EXPECT_EQ(pal[0], 'A');
  EXPECT_EQ(pal[1], 'H');
  EXPECT_EQ(Le16(pal, 4), 2048u);
  EXPECT_EQ(Le16(pal, 12), 255u);  // the highest index
  auto entry = [](int i) {
    // 78 colours after the header in the first block, 85 in the others.
    return i < 78 ? 40 + size_t(i) * 6 : 512 + (size_t(i - 78) / 85) * 512 + (size_t(i - 78) % 85) * 6;
  };
  for (int i : {0, 77, 78, 162, 163, 247, 248, 255}) {
    const uint8_t *q = &image.palette[size_t(i) * 4];
    EXPECT_EQ(Le16(pal, entry(i)), q[2]) << i;
    EXPECT_EQ(Le16(pal, entry(i) + 2), q[1]) << i;
    EXPECT_EQ(Le16(pal, entry(i) + 4), q[0]) << i;
  }
  // The picture: its size, then each row's count and coding.
  EXPECT_EQ(Le16(out.bytes, 0), 5u);
  EXPECT_EQ(Le16(out.bytes, 2), 3u);
  size_t p = 6;
  for (int y = 0; y < 3; ++y) {
    size_t n = Le16(out.bytes, p);
    p += 2 + n;
    EXPECT_EQ(out.bytes.at(p - 1), 0) << y;
  }
  EXPECT_EQ(p, out.bytes.size());
}

// An icon of 256 × 256 writes its sides as 0; the entry's length is the
// image's with its mask.
TEST(Ico, TheDirectoryDescribesTheImage) {
  for (auto [bits, side] : {std::pair{4, 256}, std::pair{24, 17}, std::pair{1, 1}}) {
    accutest::TestImage image = MakeImage(bits, side, side);
    accu::WriteOutput out = Written(IMG_TYPE_ICO, image);
    EXPECT_EQ(out.bytes.at(6), side & 0xFF);
    EXPECT_EQ(out.bytes.at(7), side & 0xFF);
    EXPECT_EQ(out.bytes.at(8), bits < 8 ? 1u << bits : 0u);
    EXPECT_EQ(Le32(out.bytes, 14), out.bytes.size() - 22);
    EXPECT_EQ(Le32(out.bytes, 18), 22u);
    EXPECT_EQ(Le32(out.bytes, 22 + 8), uint32_t(side * 2));
    EXPECT_EQ(Le32(out.bytes, 22 + 20), out.bytes.size() - 22 - 40 - (bits < 24 ? 4u << bits : 0u));
  }
}

// One page: the key, the offset of the page after the full table of 1024
// offsets, and a 0 that ends the list.
TEST(Dcx, OnePageListed) {
  accutest::TestImage image = MakeImage(8, 5, 3);
  accu::WriteOutput dcx = Written(IMG_TYPE_DCX, image);
  accu::WriteOutput pcx = Written(IMG_TYPE_PCX, image);
  EXPECT_EQ(Le32(dcx.bytes, 0), 987654321u);
  EXPECT_EQ(Le32(dcx.bytes, 4), 4100u);
  EXPECT_EQ(Le32(dcx.bytes, 8), 0u);
  EXPECT_EQ(std::vector<uint8_t>(dcx.bytes.begin() + 4100, dcx.bytes.end()), pcx.bytes);
}

}  // namespace

// A BMP file holds its rows bottom-up, padded with zeros to 4 bytes: the
// same file whether the image's rows are spaced as the file's, further
// apart, or padded with other bytes.
TEST(Bmp, TheRowsAreTheSameWhateverTheImagesSpacing) {
  struct Case {
    int bits, width;
  };
  for (const Case &c : {Case{1, 5}, Case{4, 3}, Case{8, 6}, Case{8, 8}, Case{24, 3}, Case{24, 4}}) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " wide");
    const int height = 3;
    accutest::TestImage tight = MakeImage(c.bits, c.width, height),
                        wide = MakeImage(c.bits, c.width, height, accutest::Colours::kFull, 4);
    accutest::TestImage dirty = tight;
    dirty.view.bits = dirty.bits.data();
    dirty.view.palette = dirty.palette.data();
    const size_t rowBytes = (size_t(c.width) * size_t(c.bits) + 7) / 8, stride = (rowBytes + 3) / 4 * 4;
    ASSERT_EQ(tight.view.stride, stride);
    for (int y = 0; y < height; ++y)
      for (size_t i = rowBytes; i < stride; ++i) dirty.bits[size_t(y) * stride + i] = 0xA5;
    std::string files[3];
    const accutest::TestImage *images[3] = {&tight, &wide, &dirty};
    for (int i = 0; i < 3; ++i) {
      accu::WriteOutput out;
      ASSERT_EQ(accu::WriteHandFormat(IMG_TYPE_BMP, images[i]->view, out), 0) << i;
      files[i] = accutest::FileOf(out);
    }
    const size_t colours = c.bits == 24 ? 0 : size_t(4) << c.bits, offset = 14 + 40 + colours;
    ASSERT_EQ(files[0].size(), offset + stride * height);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
    for (int y = 0; y < height; ++y) {
      const std::string row = files[0].substr(offset + size_t(y) * stride, stride);
      const uint8_t *want = wide.view.bits + size_t(y) * wide.view.stride;
      EXPECT_EQ(row.substr(0, rowBytes), std::string(want, want + rowBytes)) << "row " << y;
      EXPECT_EQ(row.substr(rowBytes), std::string(stride - rowBytes, '\0')) << "row " << y;
    }
  }
}
