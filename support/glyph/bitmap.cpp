// One-bit glyph bitmaps: a complete device-independent bitmap with its
// head, rows stored bottom-up.

#include <string.h>

#include "glyph/glyph.h"

namespace {

const GlyphBitmap *Head(const void *buffer) { return static_cast<const GlyphBitmap *>(buffer); }

}  // namespace

bool InitGlyphBitmap(void *buffer, size_t capacity, DWORD width, DWORD height, LONG left, LONG top) {
  unsigned long long rows = ZrGlyphImageSize(width, height);
  if (buffer == nullptr || ZrGlyphBitmapReportedSize(width, height) > ZR_GLYPH_MAX ||
      ZR_GLYPHBITMAP_HEAD + rows > capacity)
    return false;
  GlyphBitmap head{};
  head.info.size = sizeof(GlyphBitmapInfo);
  head.info.width = static_cast<LONG>(width);
  head.info.height = static_cast<LONG>(height);
  head.info.planes = 1;
  head.info.bitCount = 1;
  head.info.sizeImage = static_cast<DWORD>(rows);
  head.palette[1] = GlyphPaletteEntry{255, 255, 255, 0};
  head.left = left;
  head.top = top;
  memcpy(buffer, &head, sizeof head);
  memset(static_cast<BYTE *>(buffer) + ZR_GLYPHBITMAP_HEAD, 0, static_cast<size_t>(rows));
  return true;
}

BYTE *GlyphBitmapRow(void *buffer, DWORD fromTop) {
  const GlyphBitmap *head = Head(buffer);
  DWORD height = static_cast<DWORD>(head->info.height);
  DWORD stride = ZrGlyphStride(static_cast<DWORD>(head->info.width));
  return static_cast<BYTE *>(buffer) + ZR_GLYPHBITMAP_HEAD + static_cast<size_t>(height - 1 - fromTop) * stride;
}

void SetGlyphPixel(void *buffer, DWORD x, DWORD fromTop) {
  GlyphBitmapRow(buffer, fromTop)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

bool GlyphPixel(const void *buffer, DWORD x, DWORD fromTop) {
  return (GlyphBitmapRow(const_cast<void *>(buffer), fromTop)[x / 8] & (0x80 >> (x % 8))) != 0;
}
