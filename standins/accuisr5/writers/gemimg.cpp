// GEM bit images (IMG): a header of big-endian words, for a 16-colour image
// with the "XIMG" extension that holds its palette (levels 0 to 1000), then
// each row plane by plane (plane 0 the lowest bit, a set bit black in a
// one-plane image), coded as solid runs of 0x00 or 0xFF bytes and literal
// bit strings.
//
// Readers without the extension (netpbm's gemtopnm among them) give the 16
// pixel values GEM's fixed colours. When an image's colours are among those
// sixteen, in GEM's levels or in those of the standard 16-colour palette
// (each at most once), its pixels are written as the values of their
// colours in GEM's order, and the palette in that order, so both kinds of
// reader show the image's colours.
#include <iterator>

#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kMicrons = 85;  // pixel size, about 300 an inch
constexpr unsigned kMostSide = 0x7FFF;

// GEM's colours of the pixel values 0 to 15: white, red, green, yellow,
// blue, magenta, cyan, light grey, dark grey, dark red, dark green, dark
// yellow, dark blue, dark magenta, dark cyan, black; and the same sixteen
// in the levels of the standard palette (dark ones at 0x80, light grey at
// 0xC0, dark grey at 0x80).
constexpr uint32_t kGemColours[16] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xAAAAAA,
                                      0x555555, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x00AAAA, 0x000000};
constexpr uint32_t kStandardInGemOrder[16] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                              0x00FFFF, 0xC0C0C0, 0x808080, 0x800000, 0x008000, 0x808000,
                                              0x000080, 0x800080, 0x008080, 0x000000};
constexpr uint8_t kGemBlack = 15;

// The GEM pixel value of each palette index, and the palette in the order
// of those values, when the image's own colours are among GEM's sixteen;
// false (nothing set) when they are not.
bool GemOrder(const RasterView &image, const std::vector<uint32_t> &palette, uint8_t (&values)[16],
              std::vector<uint32_t> &ordered) {
  bool taken[16] = {};
  ordered.assign(std::begin(kGemColours), std::end(kGemColours));
  for (int i = 0; i < 16; ++i) {
    values[i] = kGemBlack;  // indices past the image's colours are black, as in its palette
    if (i >= image.colours) continue;
    int role = -1;
    for (int g = 0; g < 16 && role < 0; ++g)
      if (palette[size_t(i)] == kGemColours[g] || palette[size_t(i)] == kStandardInGemOrder[g]) role = g;
    if (role < 0 || taken[role]) return false;
    taken[role] = true;
    values[i] = uint8_t(role);
    ordered[size_t(role)] = palette[size_t(i)];
  }
  return true;
}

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
  uint8_t values[16];
  bool gemOrder = false;
  if (colour) {
    std::vector<uint32_t> palette = PaletteOf(image), ordered;
    gemOrder = GemOrder(image, palette, values, ordered);
    b.Text("XIMG");
    b.Be16(0);  // RGB
    for (uint32_t c : gemOrder ? ordered : palette)
      for (uint8_t level : {Red(c), Green(c), Blue(c)}) b.Be16((level * 1000u + 127) / 255);
  }
  const size_t planeBytes = (size_t(image.width) + 7) / 8;
  std::vector<uint8_t> line;
  for (int y = 0; y < image.height; ++y) {
    if (colour)
      PlanarRow(image, y, 4, planeBytes, line, gemOrder ? values : nullptr);
    else
      InkRow(image, y, planeBytes, line);
    for (unsigned p = 0; p < planes; ++p) EncodePlane(line.data() + p * planeBytes, planeBytes, b);
  }
  return 0;
}

}  // namespace accu
