// WordPerfect graphics (WPG, version 1): a 16-byte prefix, then records of
// a type byte, a length (a byte, or 0xFF and a word, or 0xFF and two words
// for a long one) and their data: the start, the colour map, one bitmap
// and the end. Bitmap rows are run-length coded: 0x80 + n then a byte for
// a run of n, n then n bytes for a literal. Little-endian.
#include <algorithm>

#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kStart = 0x0F;
constexpr unsigned kColourMap = 0x0E;
constexpr unsigned kBitmap = 0x0B;
constexpr unsigned kEnd = 0x10;
constexpr unsigned kUnitsPerInch = 1200;
constexpr unsigned kDotsPerInch = 75;
constexpr uint32_t kMostRecord = 0x7FFFFFFF;

void Record(Bytes &b, unsigned type, const std::vector<uint8_t> &data) {
  b.U8(type);
  const size_t n = data.size();
  if (n < 0xFF) {
    b.U8(unsigned(n));
  } else if (n < 0x8000) {
    b.U8(0xFF);
    b.Le16(unsigned(n));
  } else {
    b.U8(0xFF);
    b.Le16(0x8000 | unsigned(n >> 16));
    b.Le16(unsigned(n & 0xFFFF));
  }
  b.Raw(data);
}

}  // namespace

int WriteWpg(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel == 24) return IMG_ERR_COLOURS;
  const size_t rowBytes = (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8;
  // The bitmap record holds the coded rows, at worst 128 bytes for 127.
  const uint64_t most = 10 + (uint64_t(rowBytes) + rowBytes / 127 + 1) * uint64_t(image.height);
  if (image.width > 0xFFFF || image.height > 0xFFFF || most > kMostRecord) return IMG_ERR_RANGE;
  // The picture's size is given in 1200ths of an inch, in words: a large
  // image is given a finer resolution (at most 1200 an inch) to fit.
  const unsigned side = unsigned(image.width > image.height ? image.width : image.height);
  const unsigned dpi = std::max(kDotsPerInch, (side * kUnitsPerInch + 0xFFFE) / 0xFFFF);
  const unsigned widthInUnits = unsigned(uint64_t(image.width) * kUnitsPerInch / dpi);
  const unsigned heightInUnits = unsigned(uint64_t(image.height) * kUnitsPerInch / dpi);
  Bytes b(out.bytes);
  b.U8(0xFF);
  b.Text("WPC");
  b.Le32(16);  // where the records start
  b.U8(1);     // WordPerfect
  b.U8(0x16);  // a graphics file
  b.U8(1);     // version 1.0
  b.U8(0);
  b.Le16(0);  // not encrypted
  b.Le16(0);

  std::vector<uint8_t> data;
  Bytes d(data);
  d.U8(1);  // version
  d.U8(0);
  d.Le16(widthInUnits);
  d.Le16(heightInUnits);
  Record(b, kStart, data);

  data.clear();
  const std::vector<uint32_t> palette = PaletteOf(image);
  d.Le16(0);
  d.Le16(unsigned(palette.size()));
  for (uint32_t c : palette) {
    d.U8(Red(c));
    d.U8(Green(c));
    d.U8(Blue(c));
  }
  Record(b, kColourMap, data);

  data.clear();
  d.Le16(unsigned(image.width));
  d.Le16(unsigned(image.height));
  d.Le16(unsigned(image.bitsPerPixel));
  d.Le16(dpi);
  d.Le16(dpi);
  std::vector<uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    if (image.bitsPerPixel == 1) {
      // Readers take one bit a pixel as black (0) and white (1) whatever
      // the colour map holds: the pixels go by their darkness.
      InkRow(image, y, rowBytes, row, true);
      HighBitRuns(row.data(), rowBytes, data);
    } else {
      HighBitRuns(image.Row(y), rowBytes, data);
    }
  }
  Record(b, kBitmap, data);

  data.clear();
  Record(b, kEnd, data);
  return 0;
}

}  // namespace accu
