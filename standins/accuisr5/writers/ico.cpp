// Icon files (ICO) of one image up to 256 × 256: the directory and its one
// entry, then the image as a packed DIB of twice its height, the colour
// bits followed by an all-opaque mask of one bit a pixel.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr int kMostSide = 256;
constexpr uint32_t kDirectory = 6 + 16;

}  // namespace

int WriteIco(const RasterView &image, WriteOutput &out) {
  if (image.width > kMostSide || image.height > kMostSide) return IMG_ERR_RANGE;
  const uint32_t maskStride = (uint32_t(image.width) + 31) / 32 * 4;
  const uint32_t mask = maskStride * uint32_t(image.height);
  const uint32_t dib = uint32_t(PackedDibSize(image));
  Bytes b(out.bytes);
  b.Le16(0);
  b.Le16(1);  // icons
  b.Le16(1);
  b.U8(unsigned(image.width) & 0xFF);  // 256 is written as 0
  b.U8(unsigned(image.height) & 0xFF);
  b.U8(image.bitsPerPixel < 8 ? 1u << image.bitsPerPixel : 0);
  b.U8(0);
  b.Le16(1);
  b.Le16(unsigned(image.bitsPerPixel));
  b.Le32(dib + mask);
  b.Le32(kDirectory);
  PackedDib(image, image.height * 2, out.bytes);
  b.PatchLe32(kDirectory + 20, uint32_t(dib - 40 - (image.bitsPerPixel <= 8 ? 4u << image.bitsPerPixel : 0)) + mask);
  b.Zeros(mask);
  return 0;
}

}  // namespace accu
