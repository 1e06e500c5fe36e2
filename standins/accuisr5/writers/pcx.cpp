// PC Paintbrush files (PCX) and their multi-page container (DCX, one page
// here). A PCX file is a 128-byte header, the rows run-length coded plane
// by plane, and at 8 bits a 256-entry palette at the end.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kDcxKey = 987654321u;
constexpr size_t kDcxPages = 1024;  // the page offsets that a DCX header holds
constexpr unsigned kLimit = 65535;  // sides and row lengths are words

struct Layout {
  unsigned bitsPerPlane;
  unsigned planes;
  size_t bytesPerLine;  // of one plane, even
};

Layout LayoutOf(const RasterView &image) {
  Layout l{};
  switch (image.bitsPerPixel) {
    case 1:
      l = {1, 1, 0};
      break;
    case 4:
      l = {1, 4, 0};
      break;  // four bit planes, as the 16-colour displays hold them
    case 8:
      l = {8, 1, 0};
      break;
    default:
      l = {8, 3, 0};
      break;
  }
  l.bytesPerLine = ((size_t(image.width) * l.bitsPerPlane + 7) / 8 + 1) & ~size_t(1);
  return l;
}

// One plane's line: runs of up to 63 equal bytes as a count byte 0xC0 + n
// and the byte; any other byte alone, unless it looks like a count. At
// most two bytes for each byte of the line: they are coded into `room`,
// which keeps its size from line to line, and then added to `out`.
void EncodeLine(const uint8_t *p, size_t n, std::vector<uint8_t> &room, std::vector<uint8_t> &out) {
  if (room.size() < 2 * n) room.resize(2 * n);
  uint8_t *const first = room.data();
  uint8_t *q = first;
  size_t i = 0;
  while (i < n) {
    const uint8_t v = p[i];
    size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == v) ++run;
    if (run > 1 || v >= 0xC0) *q++ = uint8_t(0xC0 + run);
    *q++ = v;
    i += run;
  }
  out.insert(out.end(), first, q);
}

int WritePcxPage(const RasterView &image, Bytes &b) {
  const Layout l = LayoutOf(image);
  if (unsigned(image.width) > kLimit || unsigned(image.height) > kLimit || l.bytesPerLine > kLimit - 1)
    return IMG_ERR_RANGE;
  const std::vector<uint32_t> palette = PaletteOf(image);
  b.U8(10);  // ZSoft
  b.U8(5);   // version 3.0 and later
  b.U8(1);   // run-length coded
  b.U8(l.bitsPerPlane);
  b.Le16(0);
  b.Le16(0);
  b.Le16(unsigned(image.width - 1));
  b.Le16(unsigned(image.height - 1));
  b.Le16(72);
  b.Le16(72);
  for (size_t i = 0; i < 16; ++i) {
    uint32_t c = image.bitsPerPixel == 4 ? palette[i] : image.bitsPerPixel == 1 && i == 1 ? 0xFFFFFF : 0;
    b.U8(Red(c));
    b.U8(Green(c));
    b.U8(Blue(c));
  }
  b.U8(0);
  b.U8(l.planes);
  b.Le16(unsigned(l.bytesPerLine));
  b.Le16(1);  // a colour palette
  b.Le16(0);
  b.Le16(0);
  b.Zeros(54);

  std::vector<uint8_t> line, room;
  for (int y = 0; y < image.height; ++y) {
    if (image.bitsPerPixel == 4) {
      PlanarRow(image, y, 4, l.bytesPerLine, line);
      for (unsigned p = 0; p < 4; ++p) EncodeLine(line.data() + p * l.bytesPerLine, l.bytesPerLine, room, b.Vector());
      continue;
    }
    if (image.bitsPerPixel == 24) {
      // The red, green and blue planes of the blue, green, red pixels.
      const uint8_t *row = image.Row(y);
      line.assign(l.bytesPerLine, 0);
      uint8_t *plane = line.data();
      const size_t width = size_t(image.width);
      for (size_t c = 0; c < 3; ++c) {
        const uint8_t *from = row + (2 - c);
        for (size_t x = 0; x < width; ++x) plane[x] = from[x * 3];
        EncodeLine(plane, l.bytesPerLine, room, b.Vector());
      }
      continue;
    }
    if (image.bitsPerPixel == 1) {
      // Readers take one bit plane as black (0) and white (1), whatever the
      // header's palette says: the pixels go by their darkness.
      InkRow(image, y, l.bytesPerLine, line, true);
      EncodeLine(line.data(), l.bytesPerLine, room, b.Vector());
      continue;
    }
    const size_t rowBytes = size_t(image.width);
    line.assign(image.Row(y), image.Row(y) + rowBytes);
    line.resize(l.bytesPerLine, 0);
    EncodeLine(line.data(), l.bytesPerLine, room, b.Vector());
  }
  if (image.bitsPerPixel == 8) {
    b.U8(12);
    for (uint32_t c : palette) {
      b.U8(Red(c));
      b.U8(Green(c));
      b.U8(Blue(c));
    }
  }
  return 0;
}

}  // namespace

int WritePcx(const RasterView &image, WriteOutput &out) {
  Bytes b(out.bytes);
  return WritePcxPage(image, b);
}

int WriteDcx(const RasterView &image, WriteOutput &out) {
  Bytes b(out.bytes);
  b.Le32(kDcxKey);
  const size_t first = 4 + kDcxPages * 4;
  b.Le32(uint32_t(first));
  b.Zeros((kDcxPages - 1) * 4);  // the list of pages ends at the first 0
  // The list holds where pages start, not their lengths: one page, after
  // the list, fits it whatever its size.
  return WritePcxPage(image, b);
}

}  // namespace accu
