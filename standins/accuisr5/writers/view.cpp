/*
 * Looks up single pixels: 24-bit ones straight from the row, other depths through Index and then
 * the palette.
 */
#include "writers.h"

namespace accu {

unsigned RasterView::Index(int x, int y) const {
  const uint8_t *row = Row(y);
  switch (bitsPerPixel) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    case 8:
      return row[x];
    default:
      return 0;
  }
}

uint32_t RasterView::Rgb(int x, int y) const {
  if (bitsPerPixel == 24) {
    const uint8_t *p = Row(y) + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  unsigned i = Index(x, y);
  // An index beyond the palette gives black.
  if (palette == nullptr || int(i) >= colours) return 0;
  const uint8_t *q = palette + size_t(i) * 4;
  return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

}  // namespace accu
