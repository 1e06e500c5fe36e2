// GEM bit images (IMG): a header of big-endian words, for a 16-colour image
// with the "XIMG" extension that holds its palette (levels 0 to 1000), then
// each row plane by plane (plane 0 the lowest bit, a set bit black in a
// one-plane image), coded as solid runs of 0x00 or 0xFF bytes and literal
// bit strings.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kMicrons = 85;  // pixel size, about 300 an inch
constexpr unsigned kMostSide = 0x7FFF;

void EncodePlane(const uint8_t *p, size_t n, Bytes &b) {
  size_t i = 0;
  while (i < n) {
    if (p[i] == 0x00 || p[i] == 0xFF) {
      size_t run = 1;
      while (i + run < n && run < 127 && p[i + run] == p[i]) ++run;
      b.U8((p[i] ? 0x80u : 0u) | unsigned(run));
      i += run;
      continue;
    }
    size_t start = i;
    while (i < n && i - start < 255 && p[i] != 0x00 && p[i] != 0xFF) ++i;
    b.U8(0x80);
    b.U8(unsigned(i - start));
    b.Raw(p + start, i - start);
  }
}

}  // namespace

int WriteGemImg(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel != 1 && image.bitsPerPixel != 4) return IMG_ERR_COLOURS;
  if (unsigned(image.width) > kMostSide || unsigned(image.height) > kMostSide) return IMG_ERR_RANGE;
  const unsigned planes = unsigned(image.bitsPerPixel);
  const bool colour = planes == 4;
  Bytes b(out.bytes);
  b.Be16(1);
  b.Be16(colour ? 8 + 3 + 3 * 16 : 8);  // header words
  b.Be16(planes);
  b.Be16(1);  // pattern length
  b.Be16(kMicrons);
  b.Be16(kMicrons);
  b.Be16(unsigned(image.width));
  b.Be16(unsigned(image.height));
  if (colour) {
    b.Text("XIMG");
    b.Be16(0);  // RGB
    for (uint32_t c : PaletteOf(image))
      for (uint8_t level : {Red(c), Green(c), Blue(c)}) b.Be16((level * 1000u + 127) / 255);
  }
  const size_t planeBytes = (size_t(image.width) + 7) / 8;
  std::vector<uint8_t> line;
  for (int y = 0; y < image.height; ++y) {
    if (colour)
      PlanarRow(image, y, 4, planeBytes, line);
    else
      InkRow(image, y, planeBytes, line);
    for (unsigned p = 0; p < planes; ++p) EncodePlane(line.data() + p * planeBytes, planeBytes, b);
  }
  return 0;
}

}  // namespace accu
