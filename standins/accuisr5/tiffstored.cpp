// The pages most programs write, read from their stored samples: grey
// (black or white as zero), palette and RGB, with unsigned samples of 1,
// 2, 4, 8 or 16 bits, in strips or tiles, contiguous or in separate planes,
// under any coding libtiff decodes. libtiff decodes each strip or tile (and
// puts 16-bit samples in the machine's byte order); the samples past the
// colour ones (an alpha, associated or not) are dropped, and the colours
// are kept as the file stores them.

#include <algorithm>
#include <cstring>
#include <vector>

#include "tiffread.h"

namespace accu {
namespace {

// 16-bit samples and colormap entries narrowed to 8 bits as GraphicsMagick
// narrows them, v / 257 rounded down (the tests hold the pages to its
// decoding); Pillow drops the low byte, and libtiff's own reader rounds
// RGB to the nearest and drops the low byte of grey and colormaps.
inline uint8_t Narrow(uint32_t v) { return uint8_t(v / 257); }

// What the page holds and how its samples lie.
struct Stored {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0;
  int colours = 0;  // the samples that make a pixel's colour: 1 or 3
  bool separate = false, tiled = false;
  uint32_t blockWidth = 0, blockHeight = 0;  // a tile's size, or the width and a strip's rows
  // Samples of fewer than 16 bits as 8-bit values (blue, green, red),
  // by sample value: the grey levels, the palette's colours, or (RGB) the
  // level of a value in each channel.
  uint8_t table[256][3] = {};
};

// The sample at `index` (counted in samples) of a row.
template <int Bits>
inline uint32_t Sample(const uint8_t *row, size_t index) {
  if constexpr (Bits == 16) {
    uint16_t v;
    memcpy(&v, row + 2 * index, 2);
    return v;
  } else if constexpr (Bits == 8) {
    return row[index];
  } else {
    const size_t bit = index * Bits;
    return uint32_t(row[bit >> 3] >> (8 - Bits - (bit & 7))) & ((1u << Bits) - 1);
  }
}

// The samples of one row of a strip or tile: channel k's sample of pixel i
// at index i * step + first[k] of rows[k] (one row of all samples, or one
// row a plane).
struct RowSamples {
  const uint8_t *rows[3];
  uint32_t first[3];
  uint32_t step;
};

using RowFn = void (*)(const Stored &, const RowSamples &, uint32_t n, uint8_t *bgr);

// Grey of up to 8 bits and palettes: a sample's colour from the table.
template <int Bits>
void TableRow(const Stored &s, const RowSamples &in, uint32_t n, uint8_t *bgr) {
  for (uint32_t i = 0; i < n; ++i, bgr += 3) {
    const uint8_t *c = s.table[Sample<Bits>(in.rows[0], size_t(i) * in.step + in.first[0])];
    bgr[0] = c[0], bgr[1] = c[1], bgr[2] = c[2];
  }
}

void Grey16Row(const Stored &s, const RowSamples &in, uint32_t n, uint8_t *bgr) {
  const uint32_t flip = s.photometric == PHOTOMETRIC_MINISWHITE ? 0xFFFF : 0;
  for (uint32_t i = 0; i < n; ++i, bgr += 3)
    bgr[0] = bgr[1] = bgr[2] = Narrow(Sample<16>(in.rows[0], size_t(i) * in.step + in.first[0]) ^ flip);
}

template <int Bits>
void RgbRow(const Stored &s, const RowSamples &in, uint32_t n, uint8_t *bgr) {
  for (uint32_t i = 0; i < n; ++i, bgr += 3)
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = Sample<Bits>(in.rows[k], size_t(i) * in.step + in.first[k]);
      bgr[2 - k] = Bits == 16 ? Narrow(v) : Bits == 8 ? uint8_t(v) : s.table[v][0];
    }
}

// Red, green, blue at 8 bits, contiguous: the common case, without the
// general loop's per-sample steps.
void Rgb8ContigRow(const Stored &, const RowSamples &in, uint32_t n, uint8_t *bgr) {
  const uint8_t *p = in.rows[0];
  const uint32_t step = in.step;
  for (uint32_t i = 0; i < n; ++i, p += step, bgr += 3) bgr[0] = p[2], bgr[1] = p[1], bgr[2] = p[0];
}

RowFn Converter(const Stored &s) {
  if (s.photometric == PHOTOMETRIC_RGB) {
    switch (s.bits) {
      case 1:
        return RgbRow<1>;
      case 2:
        return RgbRow<2>;
      case 4:
        return RgbRow<4>;
      case 8:
        return s.separate ? RgbRow<8> : Rgb8ContigRow;
      default:
        return RgbRow<16>;
    }
  }
  switch (s.bits) {
    case 1:
      return TableRow<1>;
    case 2:
      return TableRow<2>;
    case 4:
      return TableRow<4>;
    case 8:
      return TableRow<8>;
    default:
      return Grey16Row;
  }
}

// The 8-bit level of a value of `bits` bits (fewer than 16).
uint8_t Level(uint32_t v, int bits) { return uint8_t(v * 255 / ((1u << bits) - 1)); }

// The palette's colours. A colormap whose entries are all below 256 was
// written at 8 bits by an old writer: its values are taken as they are,
// as libtiff takes them.
bool FillPalette(TIFF *tif, Stored &s) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (s.bits > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
  const uint32_t n = 1u << s.bits;
  bool narrow = false;
  for (uint32_t i = 0; i < n; ++i) narrow = narrow || red[i] > 255 || green[i] > 255 || blue[i] > 255;
  for (uint32_t i = 0; i < n; ++i) {
    auto to8 = [narrow](uint16_t v) { return narrow ? Narrow(v) : uint8_t(v); };
    s.table[i][0] = to8(blue[i]), s.table[i][1] = to8(green[i]), s.table[i][2] = to8(red[i]);
  }
  return true;
}

void FillLevels(Stored &s) {
  if (s.bits >= 16) return;
  const uint32_t top = (1u << s.bits) - 1;
  for (uint32_t v = 0; v <= top; ++v) {
    const uint8_t level = Level(s.photometric == PHOTOMETRIC_MINISWHITE ? top - v : v, s.bits);
    s.table[v][0] = s.table[v][1] = s.table[v][2] = level;
  }
}

// False when the page is not one of the kinds read here.
bool Describe(TIFF *tif, Stored &s) {
  uint16_t format = 0, planar = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.height) ||
      !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bits) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar))
    return false;
  // Signed samples are read as their bits stand, as libtiff's reader reads them.
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_INT && format != SAMPLEFORMAT_VOID) return false;
  if (s.bits != 1 && s.bits != 2 && s.bits != 4 && s.bits != 8 && s.bits != 16) return false;
  switch (s.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      s.colours = 1;
      FillLevels(s);
      break;
    case PHOTOMETRIC_RGB:
      s.colours = 3;
      FillLevels(s);
      break;
    case PHOTOMETRIC_PALETTE:
      s.colours = 1;
      if (!FillPalette(tif, s)) return false;
      break;
    default:
      return false;
  }
  if (s.samples < s.colours) return false;
  s.separate = planar == PLANARCONFIG_SEPARATE && s.samples > 1;
  s.tiled = TIFFIsTiled(tif);
  if (s.tiled) {
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &s.blockWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &s.blockHeight))
      return false;
  } else {
    s.blockWidth = s.width;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &s.blockHeight)) return false;
    s.blockHeight = std::clamp<uint32_t>(s.blockHeight, 1, s.height);
  }
  return s.blockWidth > 0 && s.blockHeight > 0;
}

// The strips or tiles of a page, read one after the other, each turned
// into colours and placed.
class BlockReader {
 public:
  BlockReader(TIFF *tif, const Stored &s, const Placement &place, Image &out)
      : tif_(tif), s_(s), place_(place), out_(out), convert_(Converter(s)) {}
  // IMG_ERR_RANGE unless the blocks are of a size the page can hold.
  int Prepare(int64_t maxPixels);
  // The blocks of stored rows y0 to y0 + rows - 1: 0 or an error code.
  int ReadBand(uint32_t y0, uint32_t rows);

 private:
  int ReadBlock(uint32_t x0, uint32_t y0, uint32_t rows, int plane);
  void PlaceBlock(uint32_t x0, uint32_t y0, uint32_t rows, uint32_t n);

  TIFF *tif_;
  const Stored &s_;
  const Placement &place_;
  Image &out_;
  const RowFn convert_;
  size_t rowBytes_ = 0;            // of a block's row (of one plane, when separate)
  std::vector<uint8_t> block_[3];  // each plane's, when separate
  std::vector<uint8_t> bgr_;       // a row's colours on their way to their place
};

int BlockReader::Prepare(int64_t maxPixels) {
  const uint64_t rowBytes = s_.tiled ? TIFFTileRowSize64(tif_) : TIFFScanlineSize64(tif_);
  const uint64_t blockBytes = rowBytes * s_.blockHeight;
  // A strip or tile holds no more than the page's pixels (a tile up to 256
  // by 256 of a smaller page), at most 8 bytes a pixel: a larger one is a
  // damaged field.
  const uint64_t pixels = std::max<uint64_t>(uint64_t(s_.width) * s_.height, 1 << 16);
  const uint64_t most = uint64_t(std::max<int64_t>(maxPixels, 1 << 16)) * 8;
  if (rowBytes == 0 || blockBytes / s_.blockHeight != rowBytes || blockBytes > most ||
      uint64_t(s_.blockWidth) * s_.blockHeight > pixels)
    return IMG_ERR_RANGE;
  rowBytes_ = size_t(rowBytes);
  for (int p = 0; p < (s_.separate ? s_.colours : 1); ++p) block_[p].resize(size_t(blockBytes));
  bgr_.resize(3 * size_t(s_.blockWidth));
  return 0;
}

int BlockReader::ReadBand(uint32_t y0, uint32_t rows) {
  for (uint32_t x0 = 0; x0 < s_.width; x0 += s_.blockWidth) {
    for (int p = 0; p < (s_.separate ? s_.colours : 1); ++p)
      if (int status = ReadBlock(x0, y0, rows, p)) return status;
    PlaceBlock(x0, y0, rows, std::min(s_.blockWidth, s_.width - x0));
  }
  return 0;
}

// Reads one plane of the strip or tile at stored (x0, y0), `rows` rows of
// it: 0, or why it does not decode, its bytes past the end of the file
// (IMG_ERR_EOF) or damaged (IMG_ERR_BADFILE). A page with a block missing
// is not made up of what the others hold.
int BlockReader::ReadBlock(uint32_t x0, uint32_t y0, uint32_t rows, int plane) {
  std::vector<uint8_t> &block = block_[plane];
  const uint32_t at =
      s_.tiled ? TIFFComputeTile(tif_, x0, y0, 0, uint16_t(plane)) : TIFFComputeStrip(tif_, y0, uint16_t(plane));
  const tmsize_t got = s_.tiled ? TIFFReadEncodedTile(tif_, at, block.data(), tmsize_t(block.size()))
                                : TIFFReadEncodedStrip(tif_, at, block.data(), tmsize_t(rowBytes_ * rows));
  if (got >= 0) return 0;
  const uint64_t offset = TIFFGetStrileOffset(tif_, at), count = TIFFGetStrileByteCount(tif_, at);
  const uint64_t size = TIFFGetSizeProc(tif_)(TIFFClientdata(tif_));
  return offset > size || count > size - offset ? IMG_ERR_EOF : IMG_ERR_BADFILE;
}

// The first n pixels of each of the block's rows, at stored column x0.
void BlockReader::PlaceBlock(uint32_t x0, uint32_t y0, uint32_t rows, uint32_t n) {
  RowSamples in{};
  in.step = s_.separate ? 1 : s_.samples;
  for (int k = 0; k < s_.colours; ++k) in.first[k] = s_.separate ? 0 : uint32_t(k);
  for (uint32_t r = 0; r < rows; ++r) {
    for (int k = 0; k < s_.colours; ++k) in.rows[k] = block_[s_.separate ? k : 0].data() + rowBytes_ * r;
    uint8_t *direct = place_.Direct(out_, y0 + r, x0);
    convert_(s_, in, n, direct ? direct : bgr_.data());
    if (!direct) place_.Put(out_, y0 + r, x0, bgr_.data(), n);
  }
}

}  // namespace

int ReadStoredTiff(TIFF *tif, const Placement &place, Image &out, DecodeContext &context) {
  Stored s;
  if (!Describe(tif, s)) return kNotStored;
  BlockReader reader(tif, s, place, out);
  if (int status = reader.Prepare(context.maxPixels)) return status;
  if (int status = Allocate(out, int(place.Width()), int(place.Height()), 24)) return status;
  for (uint32_t y0 = 0; y0 < s.height; y0 += s.blockHeight) {
    const uint32_t rows = std::min(s.blockHeight, s.height - y0);
    if (int status = reader.ReadBand(y0, rows)) return status;
    for (uint32_t r = 0; r < rows; ++r)
      if (!context.Row()) return IMG_ERR_CANCELLED;
  }
  return 0;
}

}  // namespace accu
