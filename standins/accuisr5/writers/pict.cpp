// QuickDraw pictures (PCT, PICT version 2): the 512-byte file prefix, the
// picture's size and frame, the version and header opcodes, the clip
// region, then one opcode of packed pixels: PackBitsRect with a colour
// table for an indexed image, DirectBitsRect of 32-bit pixels packed by
// component for a 24-bit image. Big-endian throughout.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kMostSide = 0x7FFF;       // coordinates are signed words
constexpr unsigned kMostRowBytes = 0x3FFE;   // the top bits of the field are flags
constexpr uint32_t kSeventyTwo = 72u << 16;  // fixed-point dots an inch

void Rect(Bytes &b, int width, int height) {
  b.Be16(0);
  b.Be16(0);
  b.Be16(unsigned(height));
  b.Be16(unsigned(width));
}

// The pixel map after its row bytes (which go first, with the flag).
void PixMap(Bytes &b, const RasterView &image, unsigned packType, unsigned pixelType, unsigned pixelSize,
            unsigned components, unsigned componentSize) {
  Rect(b, image.width, image.height);
  b.Be16(0);  // version
  b.Be16(packType);
  b.Be32(0);  // packed size
  b.Be32(kSeventyTwo);
  b.Be32(kSeventyTwo);
  b.Be16(pixelType);
  b.Be16(pixelSize);
  b.Be16(components);
  b.Be16(componentSize);
  b.Be32(0);  // plane bytes
  b.Be32(0);  // colour table handle
  b.Be32(0);
}

// A row as QuickDraw packs it: unpacked when the rows are under 8 bytes;
// else PackBits, after a byte count of a word when rows exceed 250 bytes.
void PackedRow(Bytes &b, const uint8_t *p, size_t n, size_t rowBytes, std::vector<uint8_t> &packed) {
  if (rowBytes < 8) {
    b.Raw(p, n);
    return;
  }
  packed.clear();
  PackBits(p, n, packed);
  if (rowBytes > 250)
    b.Be16(unsigned(packed.size()));
  else
    b.U8(unsigned(packed.size()));
  b.Raw(packed);
}

}  // namespace

int WritePict(const RasterView &image, WriteOutput &out) {
  const bool rgb = image.bitsPerPixel == 24;
  const unsigned pixelSize = rgb ? 32 : unsigned(image.bitsPerPixel);
  uint64_t rowBytes = (uint64_t(image.width) * pixelSize + 15) / 16 * 2;
  // A packed row's byte count is a word past 250 row bytes, a byte up to
  // it; some readers switch past 200 already. Indexed rows between the two
  // are padded to 252 bytes, where both agree.
  if (!rgb && rowBytes > 200 && rowBytes <= 250) rowBytes = 252;

  if (unsigned(image.width) > kMostSide || unsigned(image.height) > kMostSide || rowBytes > kMostRowBytes)
    return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.Zeros(512);
  b.Be16(0);  // the picture's size, set at the end
  Rect(b, image.width, image.height);
  b.Be16(0x0011);  // version 2
  b.Be16(0x02FF);
  b.Be16(0x0C00);  // header: extended version 2
  b.Be16(0xFFFE);
  b.Be16(0);
  b.Be32(kSeventyTwo);
  b.Be32(kSeventyTwo);
  Rect(b, image.width, image.height);
  b.Be32(0);
  b.Be16(0x0001);  // clip region: the frame
  b.Be16(10);
  Rect(b, image.width, image.height);

  std::vector<uint8_t> row, packed;
  if (rgb) {
    b.Be16(0x009A);  // DirectBitsRect
    b.Be32(0xFF);    // no base address
    b.Be16(0x8000 | unsigned(rowBytes));
    // Packed by component; a row under 8 bytes (one pixel) goes unpacked,
    // as its 32-bit pixel: a pad byte, red, green, blue.
    PixMap(b, image, rowBytes < 8 ? 1 : 4, 16, 32, 3, 8);
  } else {
    b.Be16(0x0098);  // PackBitsRect
    b.Be16(0x8000 | unsigned(rowBytes));
    PixMap(b, image, 0, 0, pixelSize, 1, pixelSize);
    const std::vector<uint32_t> palette = PaletteOf(image);
    b.Be32(0);  // seed
    b.Be16(0);
    b.Be16(unsigned(palette.size() - 1));
    for (size_t i = 0; i < palette.size(); ++i) {
      b.Be16(unsigned(i));
      b.Be16(Red(palette[i]) * 257u);
      b.Be16(Green(palette[i]) * 257u);
      b.Be16(Blue(palette[i]) * 257u);
    }
  }
  Rect(b, image.width, image.height);  // source
  Rect(b, image.width, image.height);  // destination
  b.Be16(0);                           // copy
  const size_t w = size_t(image.width);
  for (int y = 0; y < image.height; ++y) {
    if (rgb) {
      UnpackRow(image, y, row);
      std::vector<uint8_t> line(rowBytes < 8 ? size_t(rowBytes) : w * 3, 0);
      for (size_t x = 0; x < w; ++x)
        for (size_t c = 0; c < 3; ++c) {
          if (rowBytes < 8)
            line[x * 4 + 1 + c] = row[x * 3 + c];
          else
            line[c * w + x] = row[x * 3 + c];  // the reds, then the greens, then the blues
        }
      PackedRow(b, line.data(), line.size(), size_t(rowBytes), packed);
    } else {
      row.assign(image.Row(y), image.Row(y) + (w * pixelSize + 7) / 8);
      row.resize(size_t(rowBytes), 0);
      PackedRow(b, row.data(), row.size(), size_t(rowBytes), packed);
    }
  }
  if (b.Size() % 2) b.U8(0);  // opcodes lie on words
  b.Be16(0x00FF);             // end of the picture
  b.PatchBe16(512, unsigned((b.Size() - 512) & 0xFFFF));
  return 0;
}

}  // namespace accu
