// Sun raster files (RAS): eight big-endian double words, an equal-RGB
// colour map (all reds, then greens, then blues), then the rows from the
// top, each padded to 16 bits. 24-bit pixels are blue, green, red.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint32_t kStandard = 1;
constexpr uint32_t kEqualRgb = 1;
// The header's fields are signed in the format's description.
constexpr uint64_t kMost = 0x7FFFFFFF;

}  // namespace

int WriteSunRaster(const RasterView &image, WriteOutput &out) {
  const int bits = image.bitsPerPixel;
  if (bits == 4) return IMG_ERR_COLOURS;
  const uint64_t rowBytes = ((uint64_t(image.width) * unsigned(bits) + 15) / 16) * 2;
  const uint64_t length = rowBytes * uint64_t(image.height);
  if (length > kMost) return IMG_ERR_RANGE;
  // One bit a pixel is black (1) and white (0) to readers, without a map.
  const std::vector<uint32_t> palette = bits == 1 ? std::vector<uint32_t>{} : PaletteOf(image);
  Bytes b(out.bytes);
  b.Be32(kMagic);
  b.Be32(uint32_t(image.width));
  b.Be32(uint32_t(image.height));
  b.Be32(uint32_t(bits));
  b.Be32(uint32_t(length));
  b.Be32(kStandard);
  b.Be32(palette.empty() ? 0 : kEqualRgb);
  b.Be32(uint32_t(palette.size() * 3));
  for (uint8_t (*channel)(uint32_t) : {Red, Green, Blue})
    for (uint32_t c : palette) b.U8(channel(c));
  std::vector<uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    if (bits == 24) {
      b.Raw(image.Row(y), size_t(image.width) * 3);  // a DIB's order already
      b.Zeros(size_t(rowBytes) - size_t(image.width) * 3);
      continue;
    }
    if (bits == 1) {
      InkRow(image, y, size_t(rowBytes), row);
      b.Raw(row);
      continue;
    }
    b.Raw(image.Row(y), size_t(image.width));
    b.Zeros(size_t(rowBytes) - size_t(image.width));
  }
  return 0;
}

}  // namespace accu
