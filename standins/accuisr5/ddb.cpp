// An image made from a device bitmap of the platform and, optionally, the
// palette it was drawn with: a monochrome bitmap gives 1 bit a pixel, a
// palette gives 8 bits over the palette's colours, anything else 24 bits.

#include <cstring>
#include <unordered_map>
#include <vector>

#include "image.h"
#include "reduce.h"

using namespace accu;

namespace {

// The bitmap's pixels at 24 bits, bottom-up, into the image.
bool ReadPixels(HBITMAP bitmap, Image &image) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  int lines = GetDIBits(dc, bitmap, 0, UINT(image.height), image.bits.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  return lines == image.height;
}

}  // namespace

ZR_EXPORT int WINAPI IMG_create_handle_ddb(HBITMAP bitmap, HPALETTE palette) {
  BITMAP b{};
  if (bitmap == nullptr || GetObjectType(bitmap) != OBJ_BITMAP || GetObject(bitmap, sizeof b, &b) == 0)
    return IMG_ERR_NOBITMAP;
  std::vector<PALETTEENTRY> entries;
  if (palette != nullptr) {
    WORD count = 0;
    if (GetObjectType(palette) != OBJ_PAL || GetObject(palette, sizeof count, &count) == 0) return IMG_ERR_UNKNOWN;
    if (count == 0 || count > 256) return IMG_ERR_UNKNOWN;
    entries.resize(count);
    if (GetPaletteEntries(palette, 0, count, entries.data()) != count) return IMG_ERR_UNKNOWN;
  }
  auto image = std::make_unique<Image>();
  int status = Allocate(*image, b.bmWidth, b.bmHeight, 24);
  if (status < 0) return status;
  if (!ReadPixels(bitmap, *image)) return IMG_ERR_NOBITMAP;
  if (b.bmBitsPixel == 1) {
    status = MapToPalette(*image, {0x000000, 0xFFFFFF}, 1);
  } else if (!entries.empty()) {
    std::vector<uint32_t> colours;
    for (const PALETTEENTRY &e : entries)
      colours.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    status = MapToPalette(*image, colours, 8);
  }
  if (status < 0) return status;
  return AddImage(std::move(image));
}
