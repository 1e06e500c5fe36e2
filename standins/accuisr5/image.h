// The image library's own records: an image (a device-independent bitmap
// at 1, 4, 8 or 24 bits, rows bottom-up), the table of live images, and the
// progress of one operation.
#ifndef ACCUISR5_IMAGE_H
#define ACCUISR5_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "accuisr5.h"
#include "writers.h"

namespace accu {

// The most pixels an image may have (the platform's bitmaps stop there too);
// sizes past it are refused before anything is allocated.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

struct Image {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::vector<uint8_t> palette;  // 4 bytes an entry: blue, green, red, 0
  std::vector<uint8_t> bits;     // bottom-up rows of `stride` bytes
  size_t stride = 0;
  HGLOBAL dib = nullptr;  // the packed DIB handed out, rebuilt after a change

  int Colours() const { return static_cast<int>(palette.size() / 4); }
  // Row y counted from the top.
  uint8_t *Row(int y) { return bits.data() + size_t(height - 1 - y) * stride; }
  const uint8_t *Row(int y) const { return bits.data() + size_t(height - 1 - y) * stride; }
  RasterView View() const;
};

// Bytes of one DIB row: 4-byte aligned.
size_t StrideOf(int width, int bitsPerPixel);
// Sizes the image, its bits zeroed; IMG_ERR_RANGE for a size out of range,
// IMG_ERR_MEMORY when it cannot be had.
int Allocate(Image &image, int width, int height, int bitsPerPixel, int colours = 0);
void SetColour(Image &image, int index, uint32_t rgb);
uint32_t Colour(const Image &image, int index);
// The colour of a pixel as 0xRRGGBB.
uint32_t PixelRgb(const Image &image, int x, int y);
unsigned PixelIndex(const Image &image, int x, int y);
void SetPixelIndex(Image &image, int x, int y, unsigned index);

// The table of live images. Handles are serial numbers from 0 up, never
// given twice; a deleted image's handle stays dead.
int AddImage(std::unique_ptr<Image> image);
Image *FindImage(int handle);
bool RemoveImage(int handle);
// Every image, with the table (the library's detach).
void RemoveAllImages();
// The image's bits changed: its packed DIB is rebuilt when next asked for.
void Changed(Image &image);

// The progress of one decode or save: the callback installed when it began,
// called once a step. Step() is false once the callback asked to stop.
class Progress {
 public:
  explicit Progress(int total);
  void SetTotal(int total) { total_ = total; }
  bool Step();

 private:
  ImgStatusProc callback_;
  void *context_;
  int total_;
};

}  // namespace accu

#endif
