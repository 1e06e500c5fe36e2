// Targa files (TGA): an 18-byte header, at 8 bits a 256-entry colour map,
// then the rows from the bottom, run-length coded in packets that stay
// within a row.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

// Packets of up to 128 pixels of `size` bytes: a run (0x80 + n - 1, one
// pixel) or a raw packet (n - 1, n pixels).
void EncodeRow(const uint8_t *p, size_t count, size_t size, Bytes &b) {
  auto same = [&](size_t i, size_t j) {
    for (size_t k = 0; k < size; ++k)
      if (p[i * size + k] != p[j * size + k]) return false;
    return true;
  };
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      b.U8(0x80 + unsigned(run - 1));
      b.Raw(p + i * size, size);
      i += run;
      continue;
    }
    size_t start = i++;
    while (i < count && i - start < 128 && !(i + 1 < count && same(i, i + 1))) ++i;
    b.U8(unsigned(i - start - 1));
    b.Raw(p + start * size, (i - start) * size);
  }
}

}  // namespace

int WriteTga(const RasterView &image, WriteOutput &out) {
  const bool mapped = image.bitsPerPixel == 8;
  if (!mapped && image.bitsPerPixel != 24) return IMG_ERR_COLOURS;
  if (image.width > 0xFFFF || image.height > 0xFFFF) return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.U8(0);                // no identification field
  b.U8(mapped ? 1 : 0);   // colour map
  b.U8(mapped ? 9 : 10);  // run-length coded, colour-mapped or true colour
  b.Le16(0);              // first entry
  b.Le16(mapped ? 256 : 0);
  b.U8(mapped ? 24 : 0);
  b.Le16(0);  // origin
  b.Le16(0);
  b.Le16(unsigned(image.width));
  b.Le16(unsigned(image.height));
  b.U8(unsigned(image.bitsPerPixel));
  b.U8(0);  // rows from the bottom, left to right
  if (mapped)
    for (uint32_t c : PaletteOf(image)) {
      b.U8(Blue(c));
      b.U8(Green(c));
      b.U8(Red(c));
    }
  const size_t size = size_t(image.bitsPerPixel / 8);
  for (int y = image.height - 1; y >= 0; --y) EncodeRow(image.Row(y), size_t(image.width), size, b);
  return 0;
}

}  // namespace accu
