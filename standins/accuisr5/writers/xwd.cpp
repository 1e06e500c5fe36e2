// X window dumps (XWD, version 7): a header of 25 big-endian double words
// and the window's name, the colour entries, then the rows from the top as
// one pixmap. Indexed images are 8-bit PseudoColor dumps with their
// palette; 24-bit images are TrueColor dumps of 32-bit pixels.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr char kName[] = "image";
constexpr uint32_t kHeader = 100 + sizeof kName;  // the name with its null
constexpr unsigned kZPixmap = 2;
constexpr unsigned kMsbFirst = 1;
constexpr unsigned kPseudoColor = 3;
constexpr unsigned kTrueColor = 4;

}  // namespace

int WriteXwd(const RasterView &image, WriteOutput &out) {
  const bool rgb = image.bitsPerPixel == 24;
  const unsigned bpp = rgb ? 32 : 8;
  const uint64_t bytesPerLine = uint64_t(image.width) * (bpp / 8);
  if (bytesPerLine > 0xFFFFFFFFu) return IMG_ERR_RANGE;
  const std::vector<uint32_t> palette = PaletteOf(image);
  Bytes b(out.bytes);
  const uint32_t fields[25] = {kHeader,
                               7,
                               kZPixmap,
                               rgb ? 24u : 8u,
                               uint32_t(image.width),
                               uint32_t(image.height),
                               0,
                               kMsbFirst,
                               bpp,  // the unit and padding of a row: a pixel
                               kMsbFirst,
                               bpp,
                               bpp,
                               uint32_t(bytesPerLine),
                               rgb ? kTrueColor : kPseudoColor,
                               rgb ? 0xFF0000u : 0,
                               rgb ? 0x00FF00u : 0,
                               rgb ? 0x0000FFu : 0,
                               8,
                               rgb ? 256u : uint32_t(palette.size()),
                               uint32_t(palette.size()),
                               uint32_t(image.width),
                               uint32_t(image.height),
                               0,
                               0,
                               0};
  for (uint32_t f : fields) b.Be32(f);
  b.Raw(reinterpret_cast<const uint8_t *>(kName), sizeof kName);
  for (size_t i = 0; i < palette.size(); ++i) {
    b.Be32(uint32_t(i));
    b.Be16(Red(palette[i]) * 257u);
    b.Be16(Green(palette[i]) * 257u);
    b.Be16(Blue(palette[i]) * 257u);
    b.U8(7);  // red, green and blue are set
    b.U8(0);
  }
  std::vector<uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    UnpackRow(image, y, row);
    if (!rgb) {
      b.Raw(row);
      continue;
    }
    for (size_t x = 0; x < size_t(image.width); ++x) {
      b.U8(0);
      b.Raw(&row[x * 3], 3);
    }
  }
  return 0;
}

}  // namespace accu
