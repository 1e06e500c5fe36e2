// MacPaint pictures (MAC): a 512-byte header (the version and the 38 fill
// patterns), then 720 rows of 72 bytes, each PackBits-coded, a set bit
// black. The image lies at the top left of the page, on white.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr int kPageWidth = 576;
constexpr int kPageHeight = 720;
constexpr size_t kRowBytes = kPageWidth / 8;
constexpr size_t kHeader = 512;

}  // namespace

int WriteMacPaint(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel != 1) return IMG_ERR_COLOURS;
  if (image.width > kPageWidth || image.height > kPageHeight) return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.Be32(2);  // patterns follow
  b.Zeros(kHeader - 4);
  std::vector<uint8_t> row;
  for (int y = 0; y < kPageHeight; ++y) {
    if (y < image.height)
      InkRow(image, y, kRowBytes, row);
    else
      row.assign(kRowBytes, 0);
    PackBits(row.data(), kRowBytes, out.bytes);
  }
  return 0;
}

}  // namespace accu
