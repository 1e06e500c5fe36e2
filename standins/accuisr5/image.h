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

// The rows of an image, kept in a movable global block laid out as a packed
// DIB: room for its header and a colour table of `tableBytes`, then the
// rows, so that the image's DIB can be handed out without a copy while its
// palette keeps that size. The block stays locked while it is held.
class PixelBlock {
 public:
  PixelBlock() = default;
  ~PixelBlock() { clear(); }
  PixelBlock(const PixelBlock &) = delete;
  PixelBlock &operator=(const PixelBlock &) = delete;
  // `size` bytes of rows, zeroed; false when the memory cannot be had.
  bool Make(size_t tableBytes, size_t size);
  void clear();
  void swap(PixelBlock &other) noexcept;
  uint8_t *data() { return rows_; }
  const uint8_t *data() const { return rows_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  HGLOBAL handle() const { return block_; }
  // The block's start (the DIB header's place) and the table's room.
  uint8_t *front() const { return front_; }
  size_t tableBytes() const { return table_; }

 private:
  HGLOBAL block_ = nullptr;
  uint8_t *front_ = nullptr, *rows_ = nullptr;
  size_t table_ = 0, size_ = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::vector<uint8_t> palette;  // 4 bytes an entry: blue, green, red, 0
  PixelBlock bits;               // bottom-up rows of `stride` bytes
  size_t stride = 0;
  HGLOBAL dib = nullptr;  // the packed DIB handed out (`bits`' own block, or a copy), rebuilt after a change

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
// The image's bits change: its packed DIB is rebuilt when next asked for.
// Called before its rows' block is replaced (the DIB may be that block).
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
