// Interleaved bitmaps (IFF ILBM): a FORM of a bitmap header, the colour
// map of an indexed image, and the body: each row as its bit planes (plane
// 0 the lowest bit, rows padded to 16 bits), each plane ByteRun1-coded.
// 24-bit images are 24 planes, red's eight first, then green's and blue's.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kByteRun1 = 1;

void Chunk(Bytes &b, const char *id, const std::vector<uint8_t> &data) {
  b.Text(id);
  b.Be32(uint32_t(data.size()));
  b.Raw(data);
  if (data.size() % 2) b.U8(0);
}

}  // namespace

int WriteIlbm(const RasterView &image, WriteOutput &out) {
  if (image.width > 0xFFFF || image.height > 0xFFFF) return IMG_ERR_RANGE;
  const bool rgb = image.bitsPerPixel == 24;
  const unsigned planes = unsigned(image.bitsPerPixel);
  const size_t planeBytes = (size_t(image.width) + 15) / 16 * 2;
  // The FORM's length is a double word: at worst PackBits adds a byte to
  // each 128 of a plane's row, and the chunks around the body take under
  // a kilobyte.
  const uint64_t worstRow = planeBytes + (planeBytes + 127) / 128;
  if (worstRow * planes * uint64_t(image.height) > 0xFFFFFFFFu - 1024) return IMG_ERR_RANGE;

  std::vector<uint8_t> header, map, body;
  Bytes h(header);
  h.Be16(unsigned(image.width));
  h.Be16(unsigned(image.height));
  h.Be16(0);
  h.Be16(0);
  h.U8(planes);
  h.U8(0);  // no mask
  h.U8(kByteRun1);
  h.U8(0);
  h.Be16(0);  // transparent colour
  h.U8(1);    // square pixels
  h.U8(1);
  h.Be16(unsigned(image.width));  // the page
  h.Be16(unsigned(image.height));
  if (!rgb) {
    Bytes m(map);
    for (uint32_t c : PaletteOf(image)) {
      m.U8(Red(c));
      m.U8(Green(c));
      m.U8(Blue(c));
    }
  }
  std::vector<uint8_t> line, pixels;
  for (int y = 0; y < image.height; ++y) {
    if (rgb) {
      UnpackRow(image, y, pixels);
      line.assign(24 * planeBytes, 0);
      for (size_t x = 0; x < size_t(image.width); ++x)
        for (unsigned p = 0; p < 24; ++p)
          if (pixels[x * 3 + p / 8] >> (p % 8) & 1u) line[p * planeBytes + x / 8] |= uint8_t(0x80u >> (x & 7));
    } else {
      PlanarRow(image, y, int(planes), planeBytes, line);
    }
    for (unsigned p = 0; p < planes; ++p) PackBits(line.data() + p * planeBytes, planeBytes, body);
  }

  Bytes b(out.bytes);
  b.Text("FORM");
  b.Be32(0);
  b.Text("ILBM");
  Chunk(b, "BMHD", header);
  if (!rgb) Chunk(b, "CMAP", map);
  Chunk(b, "BODY", body);
  b.PatchBe32(4, uint32_t(b.Size() - 8));
  return 0;
}

}  // namespace accu
