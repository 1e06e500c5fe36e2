// The readers of one TIFF page: its stored samples for the kinds most
// programs write (grey, palette, RGB), libtiff's general reader for the
// others, and where a stored pixel goes in the picture as it is meant to be
// seen.
#ifndef ACCUISR5_TIFFREAD_H
#define ACCUISR5_TIFFREAD_H

#include <tiffio.h>

#include <cstdint>

#include "decode.h"

namespace accu {

// The page's Orientation (1 to 8; any other value counts as 1) turns its
// stored rows and columns into the picture's: 2 to 4 mirror them, 5 to 8
// also swap rows for columns (5: stored row r is column r of the picture).
class Placement {
 public:
  Placement(uint32_t width, uint32_t height, int orientation);
  // The size of the picture shown.
  uint32_t Width() const { return Transposed() ? height_ : width_; }
  uint32_t Height() const { return Transposed() ? width_ : height_; }
  // The place of stored row r, column c in the image's rows, when n
  // pixels of that stored row from c lie there one after the other, left
  // to right (Orientations 1 and 4); else null, and Put places them.
  uint8_t *Direct(Image &out, uint32_t r, uint32_t c) const;
  // Puts the colours (blue, green, red) of n pixels of stored row r from
  // column c where the picture shows them.
  void Put(Image &out, uint32_t r, uint32_t c, const uint8_t *bgr, uint32_t n) const;

 private:
  bool Transposed() const { return orientation_ >= 5; }
  uint32_t width_, height_;  // as stored
  int orientation_;
};

// The image of the page (an image of the placement's size at 24 bits),
// a row of progress for each stored row; 0, an error code, or kNotStored
// (nothing done) for a page ReadStoredTiff does not read.
constexpr int kNotStored = 1;
int ReadStoredTiff(TIFF *tif, const Placement &place, Image &out, DecodeContext &context);
int ReadTiffRgba(TIFF *tif, const Placement &place, Image &out, DecodeContext &context);

}  // namespace accu

#endif
