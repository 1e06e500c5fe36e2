// Where a TIFF page's stored pixels go in the picture shown: its
// Orientation tells where its first row and column are meant to be seen.
//   1 top, left     2 top, right     3 bottom, right     4 bottom, left
//   5 left, top     6 right, top     7 right, bottom     8 left, bottom
// (row 0 first, then column 0: in 6 stored row 0 is the picture's right
// side and column 0 its top, so stored row r, column c shows at x =
// height - 1 - r, y = c).

#include <cstring>

#include "tiffread.h"

namespace accu {

Placement::Placement(uint32_t width, uint32_t height, int orientation)
    : width_(width), height_(height), orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1) {}

uint8_t *Placement::Direct(Image &out, uint32_t r, uint32_t c) const {
  if (orientation_ == 1) return out.Row(int(r)) + 3 * size_t(c);
  if (orientation_ == 4) return out.Row(int(height_ - 1 - r)) + 3 * size_t(c);
  return nullptr;
}

void Placement::Put(Image &out, uint32_t r, uint32_t c, const uint8_t *bgr, uint32_t n) const {
  if (uint8_t *row = Direct(out, r, c)) {
    memcpy(row, bgr, 3 * size_t(n));
    return;
  }
  if (!Transposed()) {
    // Mirrored left to right: stored column c at x = width - 1 - c.
    uint8_t *row = out.Row(int(orientation_ == 2 ? r : height_ - 1 - r));
    uint8_t *to = row + 3 * size_t(width_ - 1 - c);
    for (uint32_t i = 0; i < n; ++i, to -= 3, bgr += 3) to[0] = bgr[0], to[1] = bgr[1], to[2] = bgr[2];
    return;
  }
  // A stored row is a column of the picture: at x = r (5, 8) or its mirror
  // (6, 7), downwards from y = c (5, 6) or upwards from its mirror (7, 8).
  const size_t x = 3 * size_t(orientation_ == 5 || orientation_ == 8 ? r : height_ - 1 - r);
  const bool down = orientation_ == 5 || orientation_ == 6;
  for (uint32_t i = 0; i < n; ++i, bgr += 3) {
    uint8_t *to = out.Row(int(down ? c + i : width_ - 1 - c - i)) + x;
    to[0] = bgr[0], to[1] = bgr[1], to[2] = bgr[2];
  }
}

}  // namespace accu
