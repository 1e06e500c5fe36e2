// Windows bitmap files (BMP): a file header in front of a packed
// device-independent bitmap, uncompressed, at the image's own depth.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch

uint64_t DibStride(const RasterView &image) { return (uint64_t(image.width) * image.bitsPerPixel + 31) / 32 * 4; }
uint64_t PaletteBytes(const RasterView &image) {
  return image.bitsPerPixel <= 8 ? uint64_t(4) << image.bitsPerPixel : 0;
}

}  // namespace

uint64_t PackedDibSize(const RasterView &image) {
  return kInfoHeader + PaletteBytes(image) + DibStride(image) * uint64_t(image.height);
}

void PackedDib(const RasterView &image, int32_t heightField, std::vector<uint8_t> &out, bool rows) {
  Bytes b(out);
  const uint64_t stride = DibStride(image);
  b.Le32(kInfoHeader);
  b.Le32(uint32_t(image.width));
  b.Le32(uint32_t(heightField));
  b.Le16(1);
  b.Le16(unsigned(image.bitsPerPixel));
  b.Le32(0);  // BI_RGB
  b.Le32(uint32_t(stride * uint64_t(image.height)));
  b.Le32(kPixelsPerMetre);
  b.Le32(kPixelsPerMetre);
  b.Le32(image.bitsPerPixel <= 8 ? 1u << image.bitsPerPixel : 0);
  b.Le32(0);
  for (uint32_t c : PaletteOf(image)) {
    b.U8(Blue(c));
    b.U8(Green(c));
    b.U8(Red(c));
    b.U8(0);
  }
  if (!rows) return;
  const size_t rowBytes = (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8;
  for (int y = image.height - 1; y >= 0; --y) {
    b.Raw(image.Row(y), rowBytes);
    b.Zeros(size_t(stride) - rowBytes);
  }
}

namespace {

// True when the image's bits are the file's rows as they stand: rows of the
// file's length, bottom-up, with any padding zero as the file has it.
bool BitsAreTheRows(const RasterView &image) {
  if (image.stride != DibStride(image)) return false;
  const size_t rowBytes = (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8;
  if (rowBytes == image.stride) return true;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t *row = image.bits + size_t(y) * image.stride;
    for (size_t i = rowBytes; i < image.stride; ++i)
      if (row[i] != 0) return false;
  }
  return true;
}

}  // namespace

int WriteBmp(const RasterView &image, WriteOutput &out) {
  const uint64_t dib = PackedDibSize(image);
  if (kFileHeader + dib > 0xFFFFFFFFu) return IMG_ERR_RANGE;
  const uint64_t pixels = uint64_t(kFileHeader + kInfoHeader + PaletteBytes(image));
  const bool borrow = BitsAreTheRows(image);
  // The headers, and the rows unless the image's own bits can follow them.
  out.bytes.reserve(size_t(borrow ? pixels : kFileHeader + dib));
  Bytes b(out.bytes);
  b.Text("BM");
  b.Le32(uint32_t(kFileHeader + dib));
  b.Le32(0);
  b.Le32(uint32_t(pixels));
  if (!borrow) {
    PackedDib(image, image.height, out.bytes);
    return 0;
  }
  PackedDib(image, image.height, out.bytes, false);
  out.tail = std::span<const uint8_t>(image.bits, image.stride * size_t(image.height));
  return 0;
}

}  // namespace accu
