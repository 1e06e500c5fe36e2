// Bitmaps of the GDI processor: a monochrome bitmap at one device pixel per
// pixel through a raster operation (glyphs), and stretched bitmaps, which
// an 8-bit true-colour bitmap on a palette display may take row by row
// with the ordered dither.

#include <string.h>

#include "gdiodc.h"
#include "rules.h"

namespace {

// Device pixels addressed directly, until the state is restored.
void DeviceMapping(HDC dc) {
  SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

bool SourceInside(const BitmapDescriptor &d, const gdirules::DibLayout &l) {
  return d.sourceX >= 0 && d.sourceY >= 0 && d.sourceWidth > 0 && d.sourceHeight > 0 &&
         d.sourceWidth <= l.width - d.sourceX && d.sourceHeight <= l.height - d.sourceY;
}

// The dithered stretch: false when it cannot run (no memory), and the
// normal stretch draws instead.
bool DitheredStretch(GdiOdc *odc, const RECT &rect, const BitmapDescriptor &d, const gdirules::DibLayout &l) {
  HDC dc = odc->dc;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(dc, corners, 2);
  long long x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
  // Every column and every row of the target, both ends included.
  long long w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w <= 0 || h <= 0) return true;
  if (w > 0x7FFF || h > 0x7FFF) return false;
  long long stepX = static_cast<long long>(d.sourceWidth) * 65536 / w;
  long long stepY = static_cast<long long>(d.sourceHeight) * 65536 / h;

  const BYTE *dib = static_cast<const BYTE *>(d.dib);
  const BYTE *table = dib + l.headerSize;
  const size_t entryBytes = l.headerSize == 12 ? 3 : 4;  // a core header's entries have no fourth byte
  const BYTE *bits = dib + l.bitsOffset;
  bool grey = true;
  for (size_t t = 0; t < l.colors && grey; ++t)
    grey = table[entryBytes * t] == table[entryBytes * t + 1] && table[entryBytes * t + 1] == table[entryBytes * t + 2];

  int colors = grey ? gdirules::kGreyCount : gdirules::kCubeSize;
  size_t rowBytes = (static_cast<size_t>(w) + 3) & ~size_t{3};
  size_t size = sizeof(BITMAPINFOHEADER) + sizeof(WORD) * static_cast<size_t>(colors) + rowBytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE *mem = block ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  if (mem == nullptr) {
    if (block) GlobalFree(block);
    return false;
  }
  auto *info = reinterpret_cast<BITMAPINFO *>(mem);
  BITMAPINFOHEADER &hdr = info->bmiHeader;
  hdr.biSize = sizeof hdr;
  hdr.biWidth = static_cast<LONG>(w);
  hdr.biHeight = 1;
  hdr.biPlanes = 1;
  hdr.biBitCount = 8;
  hdr.biCompression = BI_RGB;
  hdr.biClrUsed = static_cast<DWORD>(colors);
  auto *indexes = reinterpret_cast<WORD *>(mem + sizeof hdr);
  for (int j = 0; j < colors; ++j) indexes[j] = static_cast<WORD>(grey ? gdirules::kGreyBase + j : j);
  BYTE *row = mem + sizeof hdr + sizeof(WORD) * static_cast<size_t>(colors);

  DeviceMapping(dc);
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) clip = RECT{0, 0, 0, 0};
  for (long long i = 0; i < h; ++i) {
    long long out = y1 - i;
    if (out < clip.top || out >= clip.bottom) continue;
    // The source rectangle's row counted from its bottom, then the row in
    // memory: a top-down bitmap holds its top row first, and its source y
    // counts from the top.
    long long up = i * stepY / 65536;
    long long sourceRow = l.bottomUp ? d.sourceY + up : static_cast<long long>(d.sourceY) + d.sourceHeight - 1 - up;
    if (sourceRow >= l.height) sourceRow = l.height - 1;
    if (sourceRow < 0) sourceRow = 0;
    const BYTE *src = bits + static_cast<size_t>(sourceRow) * l.stride;
    long long first = clip.left > x0 ? clip.left - x0 : 0;
    for (long long j = first; j < w; ++j) {
      if (x0 + j >= clip.right) break;
      long long column = (static_cast<long long>(d.sourceX) * 65536 + j * stepX) / 65536;
      if (column >= l.width) column = l.width - 1;
      size_t entry = src[column];
      const BYTE *c = entry < l.colors ? table + entryBytes * entry : nullptr;
      int b = c ? c[0] : 0, g = c ? c[1] : 0, r = c ? c[2] : 0;
      int dm = gdirules::kDitherMatrix[i % 8][j % 8];
      row[j] = static_cast<BYTE>(grey ? gdirules::GreyIndex(r, dm) - gdirules::kGreyBase
                                      : gdirules::ChannelLevel(r, dm) * 36 + gdirules::ChannelLevel(g, dm) * 6 +
                                            gdirules::ChannelLevel(b, dm));
    }
    SetDIBitsToDevice(dc, static_cast<int>(x0), static_cast<int>(out), static_cast<DWORD>(w), 1, 0, 0, 0, 1, row, info,
                      DIB_PAL_COLORS);
  }
  RestoreDC(dc, -1);
  GlobalUnlock(block);
  GlobalFree(block);
  return true;
}

// A colour-table entry of pure black or pure white.
bool BlackOrWhite(const BYTE *entry) {
  return (entry[0] == 0 && entry[1] == 0 && entry[2] == 0) ||
         (entry[0] == 0xFF && entry[1] == 0xFF && entry[2] == 0xFF);
}

// Whether a bitmap can be drawn from its own bits, with no monochrome
// bitmap made of it: a one-bit bitmap of black and white keeps its
// colours through the monochrome bitmap and the blit from it while the
// device context's text and background colours are black and white (as
// they are unless a caller changed them), so the pixels are the same. A
// metafile keeps the records of the blit.
bool DrawsFromItsBits(const GdiOdc *odc, const BITMAPINFO *info, const gdirules::DibLayout &l) {
  if (l.bitCount != 1 || l.compression != BI_RGB || l.headerSize < 40 || l.colors != 2) return false;
  const BYTE *table = reinterpret_cast<const BYTE *>(info) + l.headerSize;
  if (!BlackOrWhite(table) || !BlackOrWhite(table + 4)) return false;
  return GetObjectType(odc->dc) != OBJ_METADC && GetTextColor(odc->dc) == RGB(0, 0, 0) &&
         GetBkColor(odc->dc) == RGB(255, 255, 255);
}

// The bitmap drawn straight from its bits at one device pixel per pixel.
int DrawFromBits(HDC dc, int x, int y, int sourceX, int sourceY, const void *bits, const BITMAPINFO *info,
                 const gdirules::DibLayout &l, DWORD rop) {
  const int w = l.width - sourceX, h = l.height - sourceY;
  // Rows are counted from the bottom of a bottom-up bitmap.
  const int ys = l.bottomUp ? 0 : sourceY;
  // With the text mapping a logical unit is a device pixel already.
  if (GetMapMode(dc) == MM_TEXT)
    return StretchDIBits(dc, x, y, w, h, sourceX, ys, w, h, bits, info, DIB_RGB_COLORS, rop) != 0;
  POINT at = {x, y};
  LPtoDP(dc, &at, 1);
  DeviceMapping(dc);
  int result = StretchDIBits(dc, at.x, at.y, w, h, sourceX, ys, w, h, bits, info, DIB_RGB_COLORS, rop) != 0;
  RestoreDC(dc, -1);
  return result;
}

}  // namespace

int WINAPI ZRODrawDIB(HODC handle, int x, int y, int sourceX, int sourceY, const void *bits, const BITMAPINFO *info,
                      DWORD rop) {
  gdirules::DibLayout layout;
  if (bits == nullptr || !gdirules::CheckDibHeader(info, SIZE_MAX, DIB_RGB_COLORS, &layout)) return 0;
  if (sourceX < 0 || sourceY < 0 || sourceX >= layout.width || sourceY >= layout.height) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  if (DrawsFromItsBits(odc, info, layout))
    return DrawFromBits(odc->dc, x, y, sourceX, sourceY, bits, info, layout, rop);
  HDC memory = CreateCompatibleDC(odc->dc);
  if (memory == nullptr) return 0;
  int result = 0;
  HBITMAP bitmap = CreateDIBitmap(memory, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    POINT at = {x, y};
    LPtoDP(odc->dc, &at, 1);
    DeviceMapping(odc->dc);
    result = BitBlt(odc->dc, at.x, at.y, layout.width - sourceX, layout.height - sourceY, memory, sourceX, sourceY, rop)
                 ? 1
                 : 0;
    RestoreDC(odc->dc, -1);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  return result;
}

int WINAPI ZROStretchDIB(HODC handle, const RECT *destination, const BitmapDescriptor *bitmap) {
  if (bitmap == nullptr || bitmap->size != sizeof(BitmapDescriptor) || destination == nullptr) return 0;
  gdirules::DibLayout layout;
  UINT usage = bitmap->usage == ZROBD_PALCOLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  if (bitmap->usage > ZROBD_PALCOLORS || !gdirules::CheckPackedDib(bitmap->dib, SIZE_MAX, usage, &layout) ||
      !SourceInside(*bitmap, layout))
    return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized || odc->dc == nullptr) return 0;
  bool dither = odc->head.kind != ODC_BITMAP && (bitmap->flags & ZROBD_DITHER) && layout.bitCount == 8 &&
                usage == DIB_RGB_COLORS && (odc->deviceFlags & kPaletteDisplay);
  if (dither && DitheredStretch(odc, *destination, *bitmap, layout)) return 1;
  RECT r = ExtendCorner(odc, *destination);
  const BYTE *dib = static_cast<const BYTE *>(bitmap->dib);
  return StretchDIBits(odc->dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bitmap->sourceX, bitmap->sourceY,
                       bitmap->sourceWidth, bitmap->sourceHeight, dib + layout.bitsOffset,
                       reinterpret_cast<const BITMAPINFO *>(dib), usage, bitmap->rop);
}
