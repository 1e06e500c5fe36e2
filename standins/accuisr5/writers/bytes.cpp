/*
 * Reads rows and palettes out of a raster view and reshapes them into the byte layouts that file
 * formats want. The row readers and the palette table don't check sizes or pointers themselves, so
 * they rely on the limits CheckView sets. Row functions replace what their output vector held,
 * while the two run-length coders append to it.
 */
#include "bytes.h"

#include <cstdint>

#include "accuisr5.h"

namespace accu {

int CheckView(const RasterView &image) {
  const int b = image.bitsPerPixel;
  if (image.width <= 0 || image.height <= 0 || image.bits == nullptr) return IMG_ERR_NOBITMAP;
  if (b != 1 && b != 4 && b != 8 && b != 24) return IMG_ERR_NOBITMAP;
  // Widths of 2^31 - 1 pixels at 24 bits still fit a size_t product.
  size_t rowBytes = (size_t(image.width) * size_t(b) + 7) / 8;
  // The division keeps stride times height within size_t; the height is already known to be
  // positive here.
  if (image.stride < rowBytes || image.stride > SIZE_MAX / size_t(image.height)) return IMG_ERR_NOBITMAP;
  if (b == 24) {
    if (image.colours != 0) return IMG_ERR_NOBITMAP;
  } else if (image.colours < 0 || image.colours > (1 << b) || (image.colours > 0 && image.palette == nullptr)) {
    return IMG_ERR_NOBITMAP;
  }
  return 0;
}

std::vector<uint32_t> PaletteOf(const RasterView &image) {
  std::vector<uint32_t> table;
  if (image.bitsPerPixel > 8) return table;
  table.assign(size_t(1) << image.bitsPerPixel, 0);
  for (int i = 0; i < image.colours; ++i) {
    const uint8_t *q = image.palette + size_t(i) * 4;
    // Entries are stored blue, green, red, and the fourth byte is dropped. A colour count above
    // 2^bits would write past the table.
    table[size_t(i)] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
  }
  return table;
}

void UnpackRow(const RasterView &image, int y, std::vector<uint8_t> &row) {
  const size_t w = size_t(image.width);
  if (image.bitsPerPixel == 24) {
    row.resize(w * 3);
    const uint8_t *p = image.Row(y);
    for (size_t x = 0; x < w; ++x) {
      // Pixels lie in memory as blue, green, red, so the outer two bytes swap.
      row[x * 3] = p[x * 3 + 2];
      row[x * 3 + 1] = p[x * 3 + 1];
      row[x * 3 + 2] = p[x * 3];
    }
    return;
  }
  row.resize(w);
  if (image.bitsPerPixel == 8) {
    const uint8_t *p = image.Row(y);
    row.assign(p, p + w);
    return;
  }
  for (size_t x = 0; x < w; ++x) row[x] = uint8_t(image.Index(int(x), y));
}

void PlanarRow(const RasterView &image, int y, int planes, size_t planeBytes, std::vector<uint8_t> &out,
               const uint8_t *values) {
  // The loop only sets bits, so every plane must start at zero; planeBytes must cover width / 8
  // rounded up.
  out.assign(size_t(planes) * planeBytes, 0);
  const size_t w = size_t(image.width);
  for (size_t x = 0; x < w; ++x) {
    unsigned v = image.Index(int(x), y);
    if (values) v = values[v];
    uint8_t bit = uint8_t(0x80u >> (x & 7));
    for (int p = 0; p < planes; ++p)
      if (v >> p & 1u) out[size_t(p) * planeBytes + x / 8] |= bit;
  }
}

namespace {

unsigned Luminance(uint32_t c) { return (299u * Red(c) + 587u * Green(c) + 114u * Blue(c)) / 1000u; }

}  // namespace

void InkRow(const RasterView &image, int y, size_t rowBytes, std::vector<uint8_t> &out, bool lightSet) {
  out.assign(rowBytes, 0);
  std::vector<uint32_t> table = PaletteOf(image);
  // Without palette colours, index 0 counts as dark and index 1 as light.
  bool dark[2] = {true, false};
  if (image.colours == 2) {
    unsigned l0 = Luminance(table[0]), l1 = Luminance(table[1]);
    dark[0] = l0 <= l1;
    dark[1] = !dark[0];
    // Equal luminances give no darker entry, so both fall on the same side of 128.
    if (l0 == l1) dark[0] = dark[1] = l0 < 128;
  } else if (image.colours == 1) {
    dark[0] = Luminance(table[0]) < 128;
  }
  for (size_t x = 0; x < size_t(image.width); ++x)
    if (dark[image.Index(int(x), y)] != lightSet) out[x / 8] |= uint8_t(0x80u >> (x & 7));
}

// The bytes A A A B C become 254 A, then 1 B C.
void PackBits(const uint8_t *p, size_t n, std::vector<uint8_t> &out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && p[i + run] == p[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(257 - run));
      out.push_back(p[i]);
      i += run;
      continue;
    }
    // A literal up to the next run of two or more (or 128 bytes).
    size_t start = i++;
    while (i < n && i - start < 128 && !(i + 1 < n && p[i] == p[i + 1])) ++i;
    // The first byte is taken unconditionally, so a literal is never empty and the count can't
    // underflow.
    out.push_back(uint8_t(i - start - 1));
    out.insert(out.end(), p + start, p + i);
  }
}

// Counts stop at 127 because the high bit marks a run: 130 equal bytes give 0xFF and 0x83 pairs.
// No count is 0, which leaves 0 free as WriteCut's row end.
void HighBitRuns(const uint8_t *p, size_t n, std::vector<uint8_t> &out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 127 && p[i + run] == p[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(0x80 + run));
      out.push_back(p[i]);
      i += run;
      continue;
    }
    size_t start = i++;
    while (i < n && i - start < 127 && !(i + 1 < n && p[i] == p[i + 1])) ++i;
    out.push_back(uint8_t(i - start));
    out.insert(out.end(), p + start, p + i);
  }
}

}  // namespace accu
