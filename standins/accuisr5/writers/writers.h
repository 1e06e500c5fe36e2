// The writers of the raster formats that are coded here by hand from their
// public descriptions. Each one turns an image, already reduced to what its
// format holds, into the bytes of a file; the library's save writes those
// bytes safely (temporary file beside the target, renamed over it).
#ifndef ACCUISR5_WRITERS_H
#define ACCUISR5_WRITERS_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace accu {

// A read-only view of an image: width × height pixels at 1, 4, 8 or 24
// bits, rows stored bottom-up as in a device-independent bitmap (row 0 of
// `bits` is the bottom row), each row `stride` bytes (a multiple of 4).
// For 1, 4 and 8 bits, `palette` holds `colours` entries of 4 bytes each:
// blue, green, red, 0. 24-bit pixels are blue, green, red.
struct RasterView {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  const uint8_t *palette = nullptr;
  int colours = 0;
  const uint8_t *bits = nullptr;
  size_t stride = 0;

  // Row y counted from the top.
  const uint8_t *Row(int y) const { return bits + size_t(height - 1 - y) * stride; }
  // The palette index at (x, y) from the top-left, for 1, 4 and 8 bits.
  unsigned Index(int x, int y) const;
  // The colour at (x, y) from the top-left as 0xRRGGBB, whatever the depth.
  uint32_t Rgb(int x, int y) const;
};

// What a writer makes: the file's bytes, and for the formats that keep a
// second file beside it (CUT and its palette) that file's bytes and the
// extension (lower case, no dot) that replaces the target's own. A format
// that stores the image's rows as they are may leave them where they are:
// the file is then `bytes` followed by `tail`, which points into the image
// written and is good while that image is.
struct WriteOutput {
  std::vector<uint8_t> bytes;
  std::span<const uint8_t> tail;
  std::vector<uint8_t> companion;
  std::string companionExtension;
};

// Writes `image` in the format of file type `type` (the IMG_TYPE_* codes of
// accuisr5.h). Answers 0 when written; IMG_ERR_RANGE past the format's size
// limit; IMG_ERR_COLOURS when the image's depth is one the format cannot
// hold; IMG_ERR_UNSUPPORTED for a type written by hand that is refused;
// kNotHandWritten for a type this file set does not write (the caller then
// tries its library-backed writers).
constexpr int kNotHandWritten = 1;
int WriteHandFormat(int type, const RasterView &image, WriteOutput &out);

}  // namespace accu

#endif
