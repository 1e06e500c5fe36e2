// X bitmaps (XBM): C source text of the image's size and its bits, eight
// pixels a byte from the lowest bit, a set bit for a dark pixel.
#include <cstdio>

#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

int WriteXbm(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel != 1) return IMG_ERR_COLOURS;
  Bytes b(out.bytes);
  char line[96];
  snprintf(line, sizeof line, "#define image_width %d\n#define image_height %d\n", image.width, image.height);
  b.Text(line);
  b.Text("static unsigned char image_bits[] = {\n");
  const size_t rowBytes = (size_t(image.width) + 7) / 8;
  const uint64_t total = uint64_t(rowBytes) * uint64_t(image.height);
  uint64_t written = 0;
  std::vector<uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    InkRow(image, y, rowBytes, row);
    for (uint8_t v : row) {
      unsigned reversed = 0;
      for (int k = 0; k < 8; ++k) reversed |= ((v >> k) & 1u) << (7 - k);
      ++written;
      snprintf(line, sizeof line, "%s0x%02x%s", written % 12 == 1 ? "   " : " ", reversed,
               written == total    ? "};\n"
               : written % 12 == 0 ? ",\n"
                                   : ",");
      b.Text(line);
    }
  }
  return 0;
}

}  // namespace accu
