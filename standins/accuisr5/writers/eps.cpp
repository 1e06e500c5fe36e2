// Encapsulated PostScript (EPS): one image of the picture's size in
// points, drawn with a level 2 image dictionary. Indexed images keep their
// depth in an indexed colour space of their palette; 24-bit images are
// RGB. The samples follow in hexadecimal, each row from a byte boundary.
#include <cstdio>

#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

void HexLine(const uint8_t *p, size_t n, size_t &column, Bytes &b) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    b.U8(uint8_t(kDigits[p[i] >> 4]));
    b.U8(uint8_t(kDigits[p[i] & 15]));
    if (++column == 36) {
      b.U8('\n');
      column = 0;
    }
  }
}

}  // namespace

int WriteEps(const RasterView &image, WriteOutput &out) {
  const bool rgb = image.bitsPerPixel == 24;
  Bytes b(out.bytes);
  char text[256];
  snprintf(text, sizeof text,
           "%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 0 0 %d %d\n%%%%LanguageLevel: 2\n%%%%Pages: 1\n"
           "%%%%EndComments\n%%%%Page: 1 1\ngsave\n%d %d scale\n",
           image.width, image.height, image.width, image.height);
  b.Text(text);
  size_t column = 0;
  if (rgb) {
    b.Text("/DeviceRGB setcolorspace\n");
  } else {
    const std::vector<uint32_t> palette = PaletteOf(image);
    snprintf(text, sizeof text, "[/Indexed /DeviceRGB %zu\n<", palette.size() - 1);
    b.Text(text);
    for (uint32_t c : palette) {
      const uint8_t rgbBytes[3] = {Red(c), Green(c), Blue(c)};
      HexLine(rgbBytes, 3, column, b);
    }
    b.Text(">] setcolorspace\n");
    column = 0;
  }
  snprintf(text, sizeof text,
           "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent %d /Decode [%s]\n"
           "   /ImageMatrix [%d 0 0 %d 0 %d] /DataSource currentfile /ASCIIHexDecode filter >>\nimage\n",
           image.width, image.height, rgb ? 8 : image.bitsPerPixel,
           rgb                       ? "0 1 0 1 0 1"
           : image.bitsPerPixel == 1 ? "0 1"
           : image.bitsPerPixel == 4 ? "0 15"
                                     : "0 255",
           image.width, -image.height, image.height);
  b.Text(text);
  std::vector<uint8_t> row;
  const size_t rowBytes = (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8;
  for (int y = 0; y < image.height; ++y) {
    if (rgb) {
      UnpackRow(image, y, row);
      HexLine(row.data(), row.size(), column, b);
    } else {
      HexLine(image.Row(y), rowBytes, column, b);
    }
  }
  b.Text(">\ngrestore\nshowpage\n%%EOF\n");
  return 0;
}

}  // namespace accu
