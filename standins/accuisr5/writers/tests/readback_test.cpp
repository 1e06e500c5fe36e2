// Every hand-written format, written from small images at each depth it
// takes, is read back by an outside reader: the picture it decodes has the
// image's size and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "accuisr5.h"
#include "images.h"
#include "writers.h"
#include "zrtest.h"

namespace {

using accutest::Colours;
using accutest::MakeImage;
using accutest::Picture;

enum class Reader { kGm, kGhostscript, kPillow, kIlbmtoppm, kGemtopnm, kClipboard, kNetpbm };

struct Case {
  const char *name;
  int type;
  const char *extension;
  const char *readerFormat;  // gm's format prefix, Pillow's format name, or the netpbm program
  Reader reader;
  int bits;
  Colours colours;
  // Pillow's format name where gm cannot read a 1 × 1 picture of the format
  // (it fails on 24-bit BMP files of under nine bytes of pixels, its own too).
  const char *tinyPillow = nullptr;
  // The width of a third picture, 3 high (64 unless the format's rules
  // change at another width).
  int thirdWidth = 64;
  // The reader decodes the palette indices only, to colours of its own:
  // the picture is compared with those colours of the image's indices.
  bool indicesOnly = false;
  // The reader does not decode a 1 × 1 picture of the format as its
  // description says (see the case).
  bool tinyUnread = false;
  // The reader shows GEM's fixed colours: each of the image's standard
  // colours as GEM's colour of its kind.
  bool gemColours = false;
};

uint32_t GemColourOf(uint32_t standard) {
  for (int g = 0; g < 16; ++g)
    if (accutest::kGemStandardColours[g] == standard) return accutest::kGemColours[g];
  return 0xFF000000u;  // none
}

// The outside reader's decoding of `file` as a PNM file beside it.
bool Decode(const Case &c, const zrtest::TempDir &dir, const std::string &file, Picture &picture, std::string &error);

std::string Quote(const std::string &s) { return "'" + s + "'"; }

// The DIB of a clipboard file's DIB entry, as a BMP file: the clipboard file
// is a word 50000, a count of entries, then for each entry its format (a
// word), the length and offset of its data (double words) and a name of 79
// bytes.
bool ClipboardDibAsBmp(const std::string &clp, std::string &bmp, std::string &error) {
  auto u16 = [&](size_t at) { return unsigned(uint8_t(clp[at])) | unsigned(uint8_t(clp[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  if (clp.size() < 4 || u16(0) != 50000) {
    error = "not a clipboard file";
    return false;
  }
  unsigned count = u16(2);
  for (unsigned i = 0; i < count; ++i) {
    size_t entry = 4 + size_t(i) * 89;
    if (entry + 89 > clp.size()) break;
    if (u16(entry) != 8) continue;  // CF_DIB
    uint32_t length = u32(entry + 2), offset = u32(entry + 6);
    if (offset > clp.size() || length > clp.size() - offset || length < 40) break;
    std::string dib = clp.substr(offset, length);
    uint32_t header = u32(offset), bits = u16(offset + 14), used = u32(offset + 32);
    uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : used;
    uint32_t start = 14 + header + colours * 4;
    uint32_t size = 14 + length;
    bmp = "BM";
    for (uint32_t v : {size, 0u, start})
      for (int k = 0; k < 4; ++k) bmp += char(v >> (8 * k));
    bmp += dib;
    return true;
  }
  error = "no DIB entry in the clipboard file";
  return false;
}

bool Decode(const Case &c, const zrtest::TempDir &dir, const std::string &file, Picture &picture, std::string &error) {
  std::string out = dir / "decoded.pnm";
  std::string command;
  switch (c.reader) {
    case Reader::kGm:
      command = "gm convert " + Quote(std::string(c.readerFormat) + ":" + file) + " ppm:" + Quote(out);
      break;
    case Reader::kGhostscript:
      command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile=" + Quote(out) + " " +
                Quote(file);
      break;
    case Reader::kPillow:
      command =
          "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
          "assert im.format == sys.argv[3], im.format; im.convert(\"RGB\").save(sys.argv[2], \"PPM\")' " +
          Quote(file) + " " + Quote(out) + " " + c.readerFormat;
      break;
    // netpbm's messages go to the standard error, the picture to the file.
    case Reader::kIlbmtoppm:
      command = "sh -c 'ilbmtoppm \"$1\" >\"$2\"' - " + Quote(file) + " " + Quote(out);
      break;
    case Reader::kGemtopnm:
      command = "sh -c 'gemtopnm \"$1\" >\"$2\"' - " + Quote(file) + " " + Quote(out);
      break;
    case Reader::kNetpbm:
      command = std::string("sh -c '") + c.readerFormat + " \"$1\" >\"$2\"' - " + Quote(file) + " " + Quote(out);
      break;
    case Reader::kClipboard: {
      std::string bmp;
      if (!ClipboardDibAsBmp(zrtest::ReadFile(file), bmp, error)) return false;
      // The DIB goes to gm, or to Pillow where gm cannot read it.
      Case inner = c;
      inner.reader = *c.readerFormat ? Reader::kPillow : Reader::kGm;
      inner.readerFormat = "BMP";
      return Decode(inner, dir, dir.Write("dib.bmp", bmp), picture, error);
    }
  }
  std::string log;
  if (zrtest::RunCommand("timeout 60 " + command, &log) != 0) {
    error = command + ": " + log;
    return false;
  }
  if (!log.empty() && c.reader != Reader::kIlbmtoppm && c.reader != Reader::kNetpbm) {
    error = command + " complained: " + log;
    return false;
  }
  return accutest::ReadPnm(zrtest::ReadFile(out), picture, error);
}

class Readback : public testing::TestWithParam<Case> {};

// MacPaint pictures are always 576 × 720: the image lies at the top left,
// on white.
bool FixedPage(const Case &c) { return c.type == IMG_TYPE_MAC; }

// What the reader makes of each palette index, from a picture of them all.
std::vector<uint32_t> ReadersColours(const Case &c) {
  accutest::TestImage all = MakeImage(c.bits, 1 << c.bits, 1);
  std::fill(all.bits.begin(), all.bits.end(), 0);
  for (int x = 0; x < all.view.width; ++x)
    all.bits[size_t(x) * size_t(c.bits) / 8] |= uint8_t(x << (8 - c.bits - (x * c.bits) % 8));
  accu::WriteOutput out;
  EXPECT_EQ(accu::WriteHandFormat(c.type, all.view, out), 0);
  zrtest::TempDir dir;
  std::string file = dir.Write(std::string("all.") + c.extension, accutest::FileOf(out));
  Picture picture;
  std::string error;
  EXPECT_TRUE(Decode(c, dir, file, picture, error)) << error;
  std::vector<uint32_t> colours;
  for (int x = 0; x < picture.width && picture.height == 1; ++x) colours.push_back(picture.At(x, 0));
  EXPECT_EQ(colours.size(), size_t(1) << c.bits);
  colours.resize(size_t(1) << c.bits);
  return colours;
}

TEST_P(Readback, DecodesToTheImage) {
  const Case &c = GetParam();
  std::vector<uint32_t> readersColours;
  if (c.indicesOnly) readersColours = ReadersColours(c);
  for (auto [w, h] : {std::pair{37, 11}, std::pair{1, 1}, std::pair{c.thirdWidth, 3}}) {
    if (w == 1 && h == 1 && c.tinyUnread) continue;
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    accutest::TestImage image = MakeImage(c.bits, w, h, c.colours, 4);
    accu::WriteOutput out;
    ASSERT_EQ(accu::WriteHandFormat(c.type, image.view, out), 0);
    ASSERT_FALSE(out.bytes.empty());
    zrtest::TempDir dir;
    std::string file = dir.Write(std::string("picture.") + c.extension, accutest::FileOf(out));
    if (!out.companion.empty())
      dir.Write("picture." + out.companionExtension, std::string(out.companion.begin(), out.companion.end()));
    Picture picture;
    std::string error;
    Case reading = c;
    if (w == 1 && h == 1 && c.tinyPillow) {
      if (c.reader != Reader::kClipboard) reading.reader = Reader::kPillow;
      reading.readerFormat = c.tinyPillow;
    }
    ASSERT_TRUE(Decode(reading, dir, file, picture, error)) << error;
    int expectW = FixedPage(c) ? 576 : w, expectH = FixedPage(c) ? 720 : h;
    ASSERT_EQ(picture.width, expectW);
    ASSERT_EQ(picture.height, expectH);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < expectH; ++y)
      for (int x = 0; x < expectW; ++x) {
        uint32_t want = x >= w || y >= h ? 0xFFFFFF
                        : c.indicesOnly  ? readersColours[image.view.Index(x, y)]
                        : c.gemColours   ? GemColourOf(image.view.Rgb(x, y))
                                         : image.view.Rgb(x, y);
        if (picture.At(x, y) != want && wrong++ == 0) {
          char buf[96];
          snprintf(buf, sizeof buf, "(%d, %d): %06X, wanted %06X", x, y, unsigned(picture.At(x, y)), unsigned(want));
          first = buf;
        }
      }
    EXPECT_EQ(wrong, 0) << "first at " << first;
  }
}

const Case kCases[] = {
    {"BMP_1", IMG_TYPE_BMP, "bmp", "BMP", Reader::kGm, 1, Colours::kFull},
    {"BMP_4", IMG_TYPE_BMP, "bmp", "BMP", Reader::kGm, 4, Colours::kFull},
    {"BMP_8", IMG_TYPE_BMP, "bmp", "BMP", Reader::kGm, 8, Colours::kFull},
    {"BMP_24", IMG_TYPE_BMP, "bmp", "BMP", Reader::kGm, 24, Colours::kFull, "BMP"},
    {"PCX_1", IMG_TYPE_PCX, "pcx", "PCX", Reader::kGm, 1, Colours::kBlackWhite},
    {"PCX_1_inverse", IMG_TYPE_PCX, "pcx", "PCX", Reader::kGm, 1, Colours::kWhiteBlack},
    {"PCX_4", IMG_TYPE_PCX, "pcx", "PCX", Reader::kGm, 4, Colours::kFull},
    {"PCX_8", IMG_TYPE_PCX, "pcx", "PCX", Reader::kGm, 8, Colours::kFull},
    {"PCX_24", IMG_TYPE_PCX, "pcx", "PCX", Reader::kGm, 24, Colours::kFull},
    {"DCX_1", IMG_TYPE_DCX, "dcx", "DCX", Reader::kGm, 1, Colours::kWhiteBlack},
    {"DCX_8", IMG_TYPE_DCX, "dcx", "DCX", Reader::kGm, 8, Colours::kFull},
    {"DCX_24", IMG_TYPE_DCX, "dcx", "DCX", Reader::kGm, 24, Colours::kFull},
    {"TGA_8", IMG_TYPE_TGA, "tga", "TGA", Reader::kGm, 8, Colours::kFull},
    {"TGA_24", IMG_TYPE_TGA, "tga", "TGA", Reader::kGm, 24, Colours::kFull},
    {"XWD_1", IMG_TYPE_XWD, "xwd", "XWD", Reader::kGm, 1, Colours::kFull},
    {"XWD_4", IMG_TYPE_XWD, "xwd", "XWD", Reader::kGm, 4, Colours::kFull},
    {"XWD_8", IMG_TYPE_XWD, "xwd", "XWD", Reader::kGm, 8, Colours::kFull},
    {"XWD_24", IMG_TYPE_XWD, "xwd", "XWD", Reader::kGm, 24, Colours::kFull},
    {"RAS_1", IMG_TYPE_RAS, "ras", "SUN", Reader::kGm, 1, Colours::kBlackWhite},
    {"RAS_1_inverse", IMG_TYPE_RAS, "ras", "SUN", Reader::kGm, 1, Colours::kWhiteBlack},
    {"RAS_8", IMG_TYPE_RAS, "ras", "SUN", Reader::kGm, 8, Colours::kFull},
    {"RAS_24", IMG_TYPE_RAS, "ras", "SUN", Reader::kGm, 24, Colours::kFull},
    {"XBM_1", IMG_TYPE_XBM, "xbm", "XBM", Reader::kGm, 1, Colours::kBlackWhite},
    {"XBM_1_inverse", IMG_TYPE_XBM, "xbm", "XBM", Reader::kGm, 1, Colours::kWhiteBlack},
    {"ICO_1", IMG_TYPE_ICO, "ico", "ICO", Reader::kGm, 1, Colours::kFull},
    {"ICO_4", IMG_TYPE_ICO, "ico", "ICO", Reader::kGm, 4, Colours::kFull},
    {"ICO_8", IMG_TYPE_ICO, "ico", "ICO", Reader::kGm, 8, Colours::kFull},
    {"ICO_24", IMG_TYPE_ICO, "ico", "ICO", Reader::kGm, 24, Colours::kFull},
    {"CLP_1", IMG_TYPE_CLP, "clp", "", Reader::kClipboard, 1, Colours::kFull},
    {"CLP_4", IMG_TYPE_CLP, "clp", "", Reader::kClipboard, 4, Colours::kFull},
    {"CLP_8", IMG_TYPE_CLP, "clp", "", Reader::kClipboard, 8, Colours::kFull},
    {"CLP_24", IMG_TYPE_CLP, "clp", "", Reader::kClipboard, 24, Colours::kFull, "BMP"},
    {"PSD_1", IMG_TYPE_PSD, "psd", "PSD", Reader::kPillow, 1, Colours::kFull},
    {"PSD_8", IMG_TYPE_PSD, "psd", "PSD", Reader::kPillow, 8, Colours::kFull},
    {"PSD_24", IMG_TYPE_PSD, "psd", "PSD", Reader::kPillow, 24, Colours::kFull},
    {"MSP_1", IMG_TYPE_MSP, "msp", "MSP", Reader::kPillow, 1, Colours::kBlackWhite},
    {"MSP_1_inverse", IMG_TYPE_MSP, "msp", "MSP", Reader::kPillow, 1, Colours::kWhiteBlack},
    {"EPS_1", IMG_TYPE_EPS, "eps", "", Reader::kGhostscript, 1, Colours::kFull},
    {"EPS_4", IMG_TYPE_EPS, "eps", "", Reader::kGhostscript, 4, Colours::kFull},
    {"EPS_8", IMG_TYPE_EPS, "eps", "", Reader::kGhostscript, 8, Colours::kFull},
    {"EPS_24", IMG_TYPE_EPS, "eps", "", Reader::kGhostscript, 24, Colours::kFull},
    {"IFF_1", IMG_TYPE_IFF, "iff", "", Reader::kIlbmtoppm, 1, Colours::kFull},
    {"IFF_4", IMG_TYPE_IFF, "iff", "", Reader::kIlbmtoppm, 4, Colours::kFull},
    {"IFF_8", IMG_TYPE_IFF, "iff", "", Reader::kIlbmtoppm, 8, Colours::kFull},
    {"IFF_24", IMG_TYPE_IFF, "iff", "", Reader::kIlbmtoppm, 24, Colours::kFull},
    {"IMG_1", IMG_TYPE_IMG, "img", "", Reader::kGemtopnm, 1, Colours::kBlackWhite},
    {"IMG_1_inverse", IMG_TYPE_IMG, "img", "", Reader::kGemtopnm, 1, Colours::kWhiteBlack},
    // gemtopnm gives 16-colour images GEM's fixed colours, whatever their
    // palette; an image of the standard colours shows them.
    {"IMG_4", IMG_TYPE_IMG, "img", "", Reader::kGemtopnm, 4, Colours::kFull, nullptr, 64, true},
    {"IMG_4_standard", IMG_TYPE_IMG, "img", "", Reader::kGemtopnm, 4, Colours::kStandard, nullptr, 64, false, false,
     true},
    {"MAC_1", IMG_TYPE_MAC, "mac", "MAC", Reader::kGm, 1, Colours::kBlackWhite},
    {"MAC_1_inverse", IMG_TYPE_MAC, "mac", "MAC", Reader::kGm, 1, Colours::kWhiteBlack},
    {"CUT_8", IMG_TYPE_CUT, "cut", "CUT", Reader::kGm, 8, Colours::kFull},
    // Rows of 214, 220 and 220 bytes: two bands each (see pict.cpp).
    {"PCT_1", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 1, Colours::kFull, nullptr, 1700},
    {"PCT_4", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 4, Colours::kFull, nullptr, 440},
    {"PCT_8", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 8, Colours::kFull, nullptr, 220},
    {"PCT_8_narrow", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 8, Colours::kFull, nullptr, 64},
    // 1 and 64 wide carry an alpha plane (see pict.cpp).
    {"PCT_24", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 24, Colours::kFull},
    {"PCT_24_wide", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 24, Colours::kFull, nullptr, 70},
    {"WPG_1", IMG_TYPE_WPG, "wpg", "WPG", Reader::kGm, 1, Colours::kBlackWhite},
    {"WPG_1_inverse", IMG_TYPE_WPG, "wpg", "WPG", Reader::kGm, 1, Colours::kWhiteBlack},
    {"WPG_4", IMG_TYPE_WPG, "wpg", "WPG", Reader::kGm, 4, Colours::kFull},
    {"WPG_8", IMG_TYPE_WPG, "wpg", "WPG", Reader::kGm, 8, Colours::kFull},
};

INSTANTIATE_TEST_SUITE_P(Formats, Readback, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A second reader for the formats that have one here. (Pillow takes a set
// XBM bit as white, where X, GraphicsMagick and netpbm take it as black.)
const Case kSecondReaders[] = {
    {"BMP_1", IMG_TYPE_BMP, "bmp", "BMP", Reader::kPillow, 1, Colours::kFull},
    {"BMP_4", IMG_TYPE_BMP, "bmp", "BMP", Reader::kPillow, 4, Colours::kFull},
    {"BMP_8", IMG_TYPE_BMP, "bmp", "BMP", Reader::kPillow, 8, Colours::kFull},
    {"BMP_24", IMG_TYPE_BMP, "bmp", "BMP", Reader::kPillow, 24, Colours::kFull},
    {"PCX_1", IMG_TYPE_PCX, "pcx", "pcxtoppm", Reader::kNetpbm, 1, Colours::kWhiteBlack},
    {"PCX_4", IMG_TYPE_PCX, "pcx", "pcxtoppm", Reader::kNetpbm, 4, Colours::kFull},
    {"PCX_8", IMG_TYPE_PCX, "pcx", "pcxtoppm", Reader::kNetpbm, 8, Colours::kFull},
    {"PCX_24", IMG_TYPE_PCX, "pcx", "pcxtoppm", Reader::kNetpbm, 24, Colours::kFull},
    // Pillow misreads 8-bit DCX pages (GraphicsMagick's own too).
    {"DCX_1", IMG_TYPE_DCX, "dcx", "DCX", Reader::kPillow, 1, Colours::kBlackWhite},
    // Pillow reads a one-pixel 24-bit row without its padding to an even
    // length (gm reads it, above).
    {"DCX_24", IMG_TYPE_DCX, "dcx", "DCX", Reader::kPillow, 24, Colours::kFull, nullptr, 64, false, true},
    {"TGA_8", IMG_TYPE_TGA, "tga", "tgatoppm", Reader::kNetpbm, 8, Colours::kFull},
    {"TGA_24", IMG_TYPE_TGA, "tga", "TGA", Reader::kPillow, 24, Colours::kFull},
    {"XBM_1", IMG_TYPE_XBM, "xbm", "xbmtopbm", Reader::kNetpbm, 1, Colours::kWhiteBlack},
    {"XWD_1", IMG_TYPE_XWD, "xwd", "xwdtopnm", Reader::kNetpbm, 1, Colours::kFull},
    {"XWD_4", IMG_TYPE_XWD, "xwd", "xwdtopnm", Reader::kNetpbm, 4, Colours::kFull},
    {"XWD_8", IMG_TYPE_XWD, "xwd", "xwdtopnm", Reader::kNetpbm, 8, Colours::kFull},
    {"XWD_24", IMG_TYPE_XWD, "xwd", "xwdtopnm", Reader::kNetpbm, 24, Colours::kFull},
    {"RAS_1", IMG_TYPE_RAS, "ras", "rasttopnm", Reader::kNetpbm, 1, Colours::kWhiteBlack},
    {"RAS_8", IMG_TYPE_RAS, "ras", "SUN", Reader::kPillow, 8, Colours::kFull},
    {"RAS_24", IMG_TYPE_RAS, "ras", "rasttopnm", Reader::kNetpbm, 24, Colours::kFull},
    {"ICO_4", IMG_TYPE_ICO, "ico", "ICO", Reader::kPillow, 4, Colours::kFull},
    {"ICO_8", IMG_TYPE_ICO, "ico", "winicontoppm", Reader::kNetpbm, 8, Colours::kFull},
    {"ICO_24", IMG_TYPE_ICO, "ico", "ICO", Reader::kPillow, 24, Colours::kFull},
    {"MAC_1", IMG_TYPE_MAC, "mac", "macptopbm", Reader::kNetpbm, 1, Colours::kWhiteBlack},
};

INSTANTIATE_TEST_SUITE_P(SecondReaders, Readback, testing::ValuesIn(kSecondReaders),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The bytes of base64 text (up to its end or its first character of none).
std::string Base64(const std::string &text, size_t from) {
  std::string out;
  uint32_t bits = 0;
  int have = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) break;
    bits = bits << 6 | uint32_t(v);
    if ((have += 6) >= 8) out += char(bits >> (have -= 8));
  }
  return out;
}

// LibreOffice's picture of a PICT file it drew into an SVG page: the
// embedded PNG of each pixel opcode, side by side in the order drawn.
bool LibreOfficePicture(const zrtest::TempDir &dir, const std::string &svg, Picture &picture, std::string &error) {
  const std::string mark = "data:image/png;base64,";
  std::vector<Picture> parts;
  for (size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    std::string png = dir.Write("part.png", Base64(svg, at + mark.size())), log;
    if (zrtest::RunCommand("timeout 60 gm convert " + Quote(png) + " ppm:" + Quote(dir / "part.ppm"), &log) != 0) {
      error = "gm cannot read LibreOffice's PNG: " + log;
      return false;
    }
    parts.emplace_back();
    if (!accutest::ReadPnm(zrtest::ReadFile(dir / "part.ppm"), parts.back(), error)) return false;
  }
  if (parts.empty()) {
    error = "no picture in LibreOffice's page";
    return false;
  }
  picture = Picture{};
  picture.height = parts[0].height;
  for (const Picture &p : parts) {
    if (p.height != picture.height) {
      error = "bands of different heights";
      return false;
    }
    picture.width += p.width;
  }
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  int left = 0;
  for (const Picture &p : parts) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        picture.pixels[size_t(y) * size_t(picture.width) + size_t(left + x)] = p.At(x, y);
    left += p.width;
  }
  return true;
}

// Where one differs from the image: "" when none does.
std::string FirstDifference(const accutest::TestImage &image, const Picture &picture) {
  if (picture.width != image.view.width || picture.height != image.view.height)
    return "a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) != image.view.Rgb(x, y)) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

// PICT pictures at the widths where the readers' rules for a packed row
// part (an indexed row of 201 to 250 bytes; a 24-bit row 1, 2 or 63 to 66
// pixels wide), either side of them, and at the largest sizes and the
// screen's, read by GraphicsMagick and by LibreOffice (one start for all,
// each picture drawn into an SVG page).
TEST(PictReaders, EveryLayoutReadsAsTheImage) {
  struct Size {
    int bits, width, height;
  };
  std::vector<Size> sizes;
  for (int w : {1, 2, 3, 4, 50, 51, 62, 63, 64, 65, 66, 67, 68}) sizes.push_back({24, w, 3});
  for (Size s : {Size{24, 1024, 768}, Size{24, 4095, 2}}) sizes.push_back(s);
  for (int w : {1, 7, 8, 9, 200, 201, 202, 230, 249, 250, 251, 252, 16382}) sizes.push_back({8, w, 3});
  for (int w : {3, 400, 401, 402, 450, 499, 500, 501, 32764}) sizes.push_back({4, w, 3});
  for (int w : {5, 1600, 1601, 1617, 1700, 2000, 2001, 32767}) sizes.push_back({1, w, 3});
  zrtest::TempDir dir;
  std::vector<accutest::TestImage> images;
  std::vector<std::string> names;
  std::string files;
  const Case gm = {"PCT", IMG_TYPE_PCT, "pct", "PICT", Reader::kGm, 0, Colours::kFull};
  for (const Size &s : sizes) {
    names.push_back("p" + std::to_string(s.bits) + "-" + std::to_string(s.width) + "x" + std::to_string(s.height));
    SCOPED_TRACE(names.back());
    images.push_back(MakeImage(s.bits, s.width, s.height));
    accu::WriteOutput out;
    ASSERT_EQ(accu::WriteHandFormat(IMG_TYPE_PCT, images.back().view, out), 0);
    std::string file = dir.Write(names.back() + ".pct", accutest::FileOf(out));
    files += " " + Quote(file);
    Picture picture;
    std::string error;
    if (!Decode(gm, dir, file, picture, error))
      ADD_FAILURE() << error;
    else
      EXPECT_EQ(FirstDifference(images.back(), picture), "") << "GraphicsMagick";
  }
  std::string log;
  ASSERT_EQ(zrtest::RunCommand("cd " + Quote(dir.path()) + " && timeout 240 soffice -env:UserInstallation=file://" +
                                   dir.path() + "/lo-profile --headless --convert-to svg --outdir " +
                                   Quote(dir / "svg") + files,
                               &log),
            0)
      << log;
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(names[i]);
    Picture picture;
    std::string error;
    if (!LibreOfficePicture(dir, zrtest::ReadFile(dir / ("svg/" + names[i] + ".svg")), picture, error))
      ADD_FAILURE() << "LibreOffice: " << error;
    else
      EXPECT_EQ(FirstDifference(images[i], picture), "") << "LibreOffice";
  }
}

}  // namespace
