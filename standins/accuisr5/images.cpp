// The table of live images and the operations on an image as a whole: its
// packed DIB, its deletion, the progress callback.

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "image.h"

namespace accu {
namespace {

struct Table {
  std::map<int, std::unique_ptr<Image>> live;
  int next = 0;
};

// Made on first use and deleted by the library's detach, never by the
// statics' destructors: the platform detaches the modules still loaded at
// exit after the statics made since its start are gone.
Table *gTable = nullptr;

Table &Images() {
  if (gTable == nullptr) gTable = new Table;
  return *gTable;
}

struct StatusBar {
  void *context = nullptr;
  ImgStatusProc callback = nullptr;
} gStatus;

void FreeDib(Image &image) {
  // The rows' own block goes with the rows.
  if (image.dib != nullptr && image.dib != image.bits.handle()) GlobalFree(image.dib);
  image.dib = nullptr;
}

void DibHeader(const Image &image, uint8_t *p) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = image.width;
  h.biHeight = image.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(image.bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(image.bits.size());
  h.biXPelsPerMeter = h.biYPelsPerMeter = 3780;  // 96 dots an inch
  h.biClrUsed = static_cast<DWORD>(image.Colours());
  h.biClrImportant = 0;
  memcpy(p, &h, sizeof h);
}

// The packed DIB of the image: header, colour table, bits. The rows' own
// block when its room for the table fits the palette, else a copy.
HGLOBAL MakeDib(Image &image) {
  size_t table = image.palette.size();
  if (image.bits.handle() != nullptr && image.bits.tableBytes() == table) {
    DibHeader(image, image.bits.front());
    if (table) memcpy(image.bits.front() + sizeof(BITMAPINFOHEADER), image.palette.data(), table);
    return image.bits.handle();
  }
  size_t bytes = sizeof(BITMAPINFOHEADER) + table + image.bits.size();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return nullptr;
  auto *p = static_cast<uint8_t *>(GlobalLock(block));
  DibHeader(image, p);
  if (table) memcpy(p + sizeof(BITMAPINFOHEADER), image.palette.data(), table);
  if (!image.bits.empty()) memcpy(p + sizeof(BITMAPINFOHEADER) + table, image.bits.data(), image.bits.size());
  GlobalUnlock(block);
  return block;
}

}  // namespace

bool PixelBlock::Make(size_t tableBytes, size_t size) {
  clear();
  const size_t front = sizeof(BITMAPINFOHEADER) + tableBytes;
  if (size > SIZE_MAX - front) return false;
  // Zeroed by the allocation: fresh pages cost no second pass.
  block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, front + size);
  if (block_ == nullptr) return false;
  front_ = static_cast<uint8_t *>(GlobalLock(block_));
  if (front_ == nullptr) {
    GlobalFree(block_);
    block_ = nullptr;
    return false;
  }
  rows_ = front_ + front;
  table_ = tableBytes;
  size_ = size;
  return true;
}

void PixelBlock::clear() {
  if (block_ != nullptr) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
  block_ = nullptr;
  front_ = rows_ = nullptr;
  table_ = size_ = 0;
}

void PixelBlock::swap(PixelBlock &other) noexcept {
  std::swap(block_, other.block_);
  std::swap(front_, other.front_);
  std::swap(rows_, other.rows_);
  std::swap(table_, other.table_);
  std::swap(size_, other.size_);
}

RasterView Image::View() const {
  RasterView v;
  v.width = width;
  v.height = height;
  v.bitsPerPixel = bitsPerPixel;
  v.palette = palette.empty() ? nullptr : palette.data();
  v.colours = Colours();
  v.bits = bits.data();
  v.stride = stride;
  return v;
}

size_t StrideOf(int width, int bitsPerPixel) { return size_t((int64_t{width} * bitsPerPixel + 31) / 32 * 4); }

int Allocate(Image &image, int width, int height, int bitsPerPixel, int colours) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return IMG_ERR_RANGE;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return IMG_ERR_UNKNOWN;
  if (colours < 0 || (bitsPerPixel < 24 && colours > (1 << bitsPerPixel)) || (bitsPerPixel == 24 && colours != 0))
    return IMG_ERR_UNKNOWN;
  try {
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.stride = StrideOf(width, bitsPerPixel);
    image.palette.assign(size_t(colours) * 4, 0);
    if (!image.bits.Make(image.palette.size(), image.stride * size_t(height))) throw std::bad_alloc();
  } catch (const std::bad_alloc &) {
    image.bits.clear();
    image.palette.clear();
    return IMG_ERR_MEMORY;
  }
  return 0;
}

void SetColour(Image &image, int index, uint32_t rgb) {
  uint8_t *q = image.palette.data() + size_t(index) * 4;
  q[0] = uint8_t(rgb), q[1] = uint8_t(rgb >> 8), q[2] = uint8_t(rgb >> 16), q[3] = 0;
}

uint32_t Colour(const Image &image, int index) {
  if (index < 0 || index >= image.Colours()) return 0;
  const uint8_t *q = image.palette.data() + size_t(index) * 4;
  return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

unsigned PixelIndex(const Image &image, int x, int y) {
  RasterView v;
  v.height = image.height;
  v.bitsPerPixel = image.bitsPerPixel;
  v.bits = image.bits.data();
  v.stride = image.stride;
  return v.Index(x, y);
}

void SetPixelIndex(Image &image, int x, int y, unsigned index) {
  uint8_t *row = image.Row(y);
  switch (image.bitsPerPixel) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (index & 15)) : uint8_t((row[x >> 1] & 0x0F) | index << 4);
      break;
    case 8:
      row[x] = uint8_t(index);
      break;
  }
}

uint32_t PixelRgb(const Image &image, int x, int y) {
  if (image.bitsPerPixel == 24) {
    const uint8_t *p = image.Row(y) + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  return Colour(image, int(PixelIndex(image, x, y)));
}

int AddImage(std::unique_ptr<Image> image) {
  Table &t = Images();
  if (t.next == INT32_MAX) return IMG_ERR_MEMORY;  // every handle has been given
  try {
    int handle = t.next;
    t.live.emplace(handle, std::move(image));
    ++t.next;
    return handle;
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
}

Image *FindImage(int handle) {
  Table &t = Images();
  auto it = t.live.find(handle);
  return it == t.live.end() ? nullptr : it->second.get();
}

bool RemoveImage(int handle) {
  Table &t = Images();
  auto it = t.live.find(handle);
  if (it == t.live.end()) return false;
  FreeDib(*it->second);
  t.live.erase(it);
  return true;
}

void RemoveAllImages() {
  if (gTable == nullptr) return;
  for (auto &[handle, image] : gTable->live) FreeDib(*image);
  delete gTable;
  gTable = nullptr;
}

void Changed(Image &image) { FreeDib(image); }

Progress::Progress(int total) : callback_(gStatus.callback), context_(gStatus.context), total_(total) {}

bool Progress::Step() { return callback_ == nullptr || callback_(context_, total_) != -1; }

}  // namespace accu

using namespace accu;

// The packed DIB stays the image's: the caller may lock and read it, and it
// goes with IMG_delete_bitmap (or with the next change of the image).
ZR_EXPORT HGLOBAL WINAPI IMG_bitmap_info(int handle, int *width, int *height, int *bitsPerPixel) {
  Image *image = FindImage(handle);
  if (image == nullptr) return nullptr;
  if (image->dib == nullptr) image->dib = MakeDib(*image);
  if (image->dib == nullptr) return nullptr;
  if (width) *width = image->width;
  if (height) *height = image->height;
  if (bitsPerPixel) *bitsPerPixel = image->bitsPerPixel;
  return image->dib;
}

ZR_EXPORT int WINAPI IMG_delete_bitmap(int handle) { return RemoveImage(handle) ? 0 : IMG_ERR_HANDLE; }

// One callback for the library: installing replaces the one before, and
// removing takes it away whoever installed it. An operation keeps the
// callback it started with.
ZR_EXPORT int WINAPI IMG_set_statusbar(void *context, ImgStatusProc callback, int install) {
  if (install) {
    if (callback == nullptr) return IMG_ERR_UNKNOWN;
    gStatus.context = context;
    gStatus.callback = callback;
  } else {
    gStatus = {};
  }
  return 0;
}

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    RemoveAllImages();
    gStatus = {};
  }
  return TRUE;
}
