// QuickDraw pictures (PCT, PICT version 2): the 512-byte file prefix, the
// picture's size and frame, the version and header opcodes, the clip
// region, then opcodes of packed pixels: PackBitsRect with a colour table
// for an indexed image, DirectBitsRect of 32-bit pixels packed by
// component for a 24-bit image. Big-endian throughout.
//
// Readers disagree on how a packed row is framed, so the rows are laid out
// where they agree:
// - The published rule: rows of under 8 row bytes go unpacked; the others
//   are PackBits, after a byte count of a word when the row bytes exceed
//   250 and of a byte up to it. LibreOffice reads by it, and refuses
//   indexed rows padded much past their pixels.
// - GraphicsMagick takes a word past 200 row bytes for an indexed row. For
//   direct pixels it goes by the packed components instead (the width
//   times the component count): unpacked under 8 bytes, a word past 200.
// So an indexed image whose rows would be 201 to 250 bytes is written as
// two bands side by side, each its own PackBitsRect: the first 128 bytes of
// pixels, then the rest. A 24-bit image whose width makes the rules differ
// with three components (1, 2 and 63 to 66 pixels) carries the fourth, an
// opaque alpha plane before red, green and blue; with it both rules frame
// those rows alike. Every other image is one opcode of three components.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kMostSide = 0x7FFF;       // coordinates are signed words
constexpr unsigned kMostRowBytes = 0x3FFE;   // the top bits of the field are flags
constexpr uint32_t kSeventyTwo = 72u << 16;  // fixed-point dots an inch
constexpr uint64_t kFirstBand = 128;         // bytes of pixels in the first of two bands

// Row bytes past which the published rule counts a packed row in a word,
// and past which GraphicsMagick does.
constexpr uint64_t kWordPast = 250;
constexpr uint64_t kGmWordPast = 200;

void Rect(Bytes &b, int left, int width, int height) {
  b.Be16(0);
  b.Be16(unsigned(left));
  b.Be16(unsigned(height));
  b.Be16(unsigned(left + width));
}

// The pixel map after its row bytes (which go first, with the flag).
void PixMap(Bytes &b, int width, int height, unsigned packType, unsigned pixelType, unsigned pixelSize,
            unsigned components, unsigned componentSize) {
  Rect(b, 0, width, height);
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
void PackedRow(Bytes &b, const uint8_t *p, size_t n, uint64_t rowBytes, std::vector<uint8_t> &packed) {
  if (rowBytes < 8) {
    b.Raw(p, n);
    return;
  }
  packed.clear();
  PackBits(p, n, packed);
  if (rowBytes > kWordPast)
    b.Be16(unsigned(packed.size()));
  else
    b.U8(unsigned(packed.size()));
  b.Raw(packed);
}

// The source rectangle in the band's own pixel map, the destination in
// the picture, and the transfer mode (copy).
void Placement(Bytes &b, int left, int width, int height) {
  Rect(b, 0, width, height);
  Rect(b, left, width, height);
  b.Be16(0);
}

uint64_t IndexedRowBytes(uint64_t width, unsigned bits) { return (width * bits + 15) / 16 * 2; }

// Pixels left to left + width of an indexed image, as one PackBitsRect;
// `left` lies on a byte, and the band ends on one or at the image's end.
void IndexedBand(Bytes &b, const RasterView &image, const std::vector<uint32_t> &palette, int left, int width) {
  const unsigned bits = unsigned(image.bitsPerPixel);
  const uint64_t rowBytes = IndexedRowBytes(uint64_t(width), bits);
  b.Be16(0x0098);  // PackBitsRect
  b.Be16(0x8000 | unsigned(rowBytes));
  PixMap(b, width, image.height, 0, 0, bits, 1, bits);
  b.Be32(0);  // seed
  b.Be16(0);
  b.Be16(unsigned(palette.size() - 1));
  for (size_t i = 0; i < palette.size(); ++i) {
    b.Be16(unsigned(i));
    b.Be16(Red(palette[i]) * 257u);
    b.Be16(Green(palette[i]) * 257u);
    b.Be16(Blue(palette[i]) * 257u);
  }
  Placement(b, left, width, image.height);
  const size_t from = size_t(left) * bits / 8, n = (size_t(width) * bits + 7) / 8;
  std::vector<uint8_t> row, packed;
  for (int y = 0; y < image.height; ++y) {
    row.assign(image.Row(y) + from, image.Row(y) + from + n);
    row.resize(size_t(rowBytes), 0);
    PackedRow(b, row.data(), row.size(), rowBytes, packed);
  }
  if (b.Size() % 2) b.U8(0);  // opcodes lie on words
}

// A 24-bit image as one DirectBitsRect of `components` planes a row (an
// opaque alpha plane first when there are four).
void DirectPixels(Bytes &b, const RasterView &image, unsigned components, uint64_t rowBytes) {
  b.Be16(0x009A);  // DirectBitsRect
  b.Be32(0xFF);    // no base address
  b.Be16(0x8000 | unsigned(rowBytes));
  PixMap(b, image.width, image.height, 4, 16, 32, components, 8);
  Placement(b, 0, image.width, image.height);
  const size_t w = size_t(image.width), alpha = components - 3;
  std::vector<uint8_t> row, line, packed;
  for (int y = 0; y < image.height; ++y) {
    UnpackRow(image, y, row);
    line.assign(w * components, 0xFF);
    // The alpha, then the reds, the greens and the blues. A one-pixel row of
    // four components is also the unpacked 32-bit pixel.
    for (size_t x = 0; x < w; ++x)
      for (size_t c = 0; c < 3; ++c) line[(alpha + c) * w + x] = row[x * 3 + c];
    PackedRow(b, line.data(), line.size(), rowBytes, packed);
  }
  if (b.Size() % 2) b.U8(0);
}

// Whether the readers frame a direct row of `components` planes alike.
bool DirectRowsAgree(uint64_t width, unsigned components, uint64_t rowBytes) {
  const uint64_t planes = width * components;
  if ((rowBytes < 8) != (planes < 8)) return false;
  if (rowBytes < 8) return planes == rowBytes;  // both read it unpacked
  return (rowBytes > kWordPast) == (planes > kGmWordPast);
}

}  // namespace

int WritePict(const RasterView &image, WriteOutput &out) {
  const bool rgb = image.bitsPerPixel == 24;
  const unsigned pixelSize = rgb ? 32 : unsigned(image.bitsPerPixel);
  const uint64_t rowBytes = (uint64_t(image.width) * pixelSize + 15) / 16 * 2;
  if (unsigned(image.width) > kMostSide || unsigned(image.height) > kMostSide || rowBytes > kMostRowBytes)
    return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.Zeros(512);
  b.Be16(0);  // the picture's size, set at the end
  Rect(b, 0, image.width, image.height);
  b.Be16(0x0011);  // version 2
  b.Be16(0x02FF);
  b.Be16(0x0C00);  // header: extended version 2
  b.Be16(0xFFFE);
  b.Be16(0);
  b.Be32(kSeventyTwo);
  b.Be32(kSeventyTwo);
  Rect(b, 0, image.width, image.height);
  b.Be32(0);
  b.Be16(0x0001);  // clip region: the frame
  b.Be16(10);
  Rect(b, 0, image.width, image.height);

  if (rgb) {
    const unsigned components = DirectRowsAgree(uint64_t(image.width), 3, rowBytes) ? 3 : 4;
    DirectPixels(b, image, components, rowBytes);
  } else {
    const std::vector<uint32_t> palette = PaletteOf(image);
    if (rowBytes > kGmWordPast && rowBytes <= kWordPast) {
      const int first = int(kFirstBand * 8 / pixelSize);
      IndexedBand(b, image, palette, 0, first);
      IndexedBand(b, image, palette, first, image.width - first);
    } else {
      IndexedBand(b, image, palette, 0, image.width);
    }
  }
  b.Be16(0x00FF);  // end of the picture
  b.PatchBe16(512, unsigned((b.Size() - 512) & 0xFFFF));
  return 0;
}

}  // namespace accu
