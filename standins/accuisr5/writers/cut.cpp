// Dr. Halo pictures (CUT) of 8 bits a pixel and their palettes (PAL). The
// picture is three words (width, height, 0), then each row as the byte
// count of its coding and the coding: runs (0x80 + n, the byte), literals
// (n, the bytes), and a 0 that ends the row. The palette is a 40-byte
// header and 256 red, green, blue word triples, in blocks of 512 bytes
// that no triple crosses.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kPaletteHeader = 40;

void Palette(const RasterView &image, std::vector<uint8_t> &out) {
  const std::vector<uint32_t> palette = PaletteOf(image);
  // Where each triple lies: a new block when it would cross one.
  size_t end = kPaletteHeader;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (end / kBlock != (end + 5) / kBlock) end = (end / kBlock + 1) * kBlock;
    end += 6;
  }
  const size_t size = (end + kBlock - 1) / kBlock * kBlock;
  Bytes b(out);
  b.Text("AH");
  b.Le16(0xE3);  // version
  b.Le16(unsigned(size));
  b.U8(10);  // a palette
  b.U8(0);
  b.Le16(0);  // board and mode
  b.Le16(0);
  b.Le16(unsigned(palette.size() - 1));
  b.Le16(255);
  b.Le16(255);
  b.Le16(255);
  b.Text("Dr. Halo");
  b.Zeros(12);
  for (uint32_t c : palette) {
    if (b.Size() / kBlock != (b.Size() + 5) / kBlock) b.Zeros(kBlock - b.Size() % kBlock);
    b.Le16(Red(c));
    b.Le16(Green(c));
    b.Le16(Blue(c));
  }
  b.Zeros(size - b.Size());
}

}  // namespace

int WriteCut(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel != 8) return IMG_ERR_COLOURS;
  // A row's coding takes at most its bytes, a count byte for each 127 or
  // fewer and the end: it must fit its word.
  const uint64_t most = uint64_t(image.width) + (uint64_t(image.width) + 126) / 127 + 1;
  if (image.width > 0xFFFF || image.height > 0xFFFF || most > 0xFFFF) return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.Le16(unsigned(image.width));
  b.Le16(unsigned(image.height));
  b.Le16(0);
  std::vector<uint8_t> coded;
  for (int y = 0; y < image.height; ++y) {
    coded.clear();
    HighBitRuns(image.Row(y), size_t(image.width), coded);
    coded.push_back(0);  // the end of the row
    b.Le16(unsigned(coded.size()));
    b.Raw(coded);
  }
  Palette(image, out.companion);
  out.companionExtension = "pal";
  return 0;
}

}  // namespace accu
