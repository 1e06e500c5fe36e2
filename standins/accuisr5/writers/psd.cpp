// Layered image files (PSD, version 1) of one layer: the header, the colour
// table of an indexed image, empty resource and layer sections, then the
// channels' rows PackBits-coded with their byte counts in front. One-bit
// and 8-bit images are indexed images (a 1-bit image keeps its two
// colours); 24-bit images have red, green and blue channels.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr int kMostSide = 30000;
constexpr unsigned kIndexed = 2;
constexpr unsigned kRgb = 3;
constexpr unsigned kPackBits = 1;

}  // namespace

int WritePsd(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel == 4) return IMG_ERR_COLOURS;
  if (image.width > kMostSide || image.height > kMostSide) return IMG_ERR_RANGE;
  const bool rgb = image.bitsPerPixel == 24;
  const unsigned channels = rgb ? 3 : 1;
  Bytes b(out.bytes);
  b.Text("8BPS");
  b.Be16(1);
  b.Zeros(6);
  b.Be16(channels);
  b.Be32(uint32_t(image.height));
  b.Be32(uint32_t(image.width));
  b.Be16(8);
  b.Be16(rgb ? kRgb : kIndexed);
  if (rgb) {
    b.Be32(0);
  } else {
    std::vector<uint32_t> palette = PaletteOf(image);
    palette.resize(256, 0);
    b.Be32(768);
    for (uint8_t (*channel)(uint32_t) : {Red, Green, Blue})
      for (uint32_t c : palette) b.U8(channel(c));
  }
  b.Be32(0);  // image resources
  b.Be32(0);  // layers and masks
  b.Be16(kPackBits);
  const size_t rows = size_t(image.height) * channels;
  const size_t counts = b.Size();
  b.Zeros(rows * 2);
  std::vector<uint8_t> pixels, plane(size_t(image.width)), packed;
  // Channels one after another, each with all its rows.
  for (unsigned c = 0; c < channels; ++c)
    for (int y = 0; y < image.height; ++y) {
      UnpackRow(image, y, pixels);
      for (size_t x = 0; x < size_t(image.width); ++x) plane[x] = pixels[x * channels + c];
      packed.clear();
      PackBits(plane.data(), plane.size(), packed);
      b.PatchBe16(counts + (size_t(c) * size_t(image.height) + size_t(y)) * 2, unsigned(packed.size()));
      b.Raw(packed);
    }
  return 0;
}

}  // namespace accu
