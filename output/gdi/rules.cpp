// The GDI processor's device-free rules.

#include "rules.h"

#include <stdlib.h>
#include <string.h>

namespace gdirules {

namespace {

void Put16(BYTE *p, unsigned v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE *p, DWORD v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
DWORD Get32(const BYTE *p) { return p[0] | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24); }
WORD Get16(const BYTE *p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// The threshold of one channel: how many of the 64 matrix values take the
// level above.
int ChannelThreshold(int v, int *level) {
  *level = v * 5 / 255;
  return *level == 5 ? 0 : ((v - *level * 51) * 64) / 51;
}

int GreyThreshold(int v, int *c) {
  *c = v * 19 / 255;
  if (*c == 19) return 0;
  int low = *c * 255 / 19, high = (*c + 1) * 255 / 19;
  return ((v - low) * 64) / (high - low);
}

}  // namespace

const BYTE kDitherMatrix[8][8] = {
    {1, 59, 15, 55, 2, 56, 12, 52},   {43, 27, 39, 23, 40, 24, 36, 20}, {11, 51, 7, 61, 8, 48, 4, 62},
    {35, 19, 45, 29, 32, 16, 46, 30}, {3, 57, 13, 53, 0, 58, 14, 54},   {41, 25, 37, 21, 42, 26, 38, 22},
    {9, 49, 5, 63, 10, 50, 6, 60},    {33, 17, 47, 31, 34, 18, 44, 28},
};

COLORREF PaletteColor(int index) {
  if (index >= kGreyBase && index < kPaletteSize) {
    int v = (index - kGreyBase) * 255 / 19;
    return RGB(v, v, v);
  }
  if (index < 0 || index >= kCubeSize) return 0;
  return RGB(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
}

int ChannelLevel(int v, int d) {
  int level;
  int threshold = ChannelThreshold(v, &level);
  return threshold > d ? level + 1 : level;
}

int GreyIndex(int v, int d) {
  int c;
  int threshold = GreyThreshold(v, &c);
  return kGreyBase + (threshold > d ? c + 1 : c);
}

int DitherIndex(COLORREF color, int d) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (r == g && g == b) return GreyIndex(r, d);
  return ChannelLevel(r, d) * 36 + ChannelLevel(g, d) * 6 + ChannelLevel(b, d);
}

bool DitherIndexes(COLORREF color, WORD indexes[64]) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  auto pure = [](int v) { return v == 0 || v == 255; };
  if (pure(r) && pure(g) && pure(b)) return false;
  for (int t = 0; t < 64; ++t) indexes[t] = static_cast<WORD>(DitherIndex(color, t));
  return true;
}

void BuildDitherDib(const WORD indexes[64], BYTE out[kDitherDibSize]) {
  memset(out, 0, kDitherDibSize);
  Put32(out, 40);
  Put32(out + 4, 8);
  Put32(out + 8, 8);
  Put16(out + 12, 1);
  Put16(out + 14, 8);
  Put32(out + 32, 64);  // colours used
  for (int t = 0; t < 64; ++t) Put16(out + 40 + 2 * t, indexes[t]);
  BYTE *pixels = out + 40 + 128;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = kDitherMatrix[y][x];
}

POINT ExtendLastPoint(POINT q, POINT p) {
  long dx = static_cast<long>(p.x) - q.x, dy = static_cast<long>(p.y) - q.y;
  LONG sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  long ax = labs(dx), ay = labs(dy);
  if (ay > ax) {
    p.y += sy;
    if (2 * ax > ay) p.x += sx;
  } else {
    p.x += sx;
    if (2 * ay > ax) p.y += sy;
  }
  return p;
}

LONG FontWeight(WORD style) {
  int w = style & 0x000F;
  if ((w >= 1 && w <= 3) || (w >= 5 && w <= 9)) return w * 100;
  return 400;
}

void MakeLogFont(const TypefaceRecord &face, int height, int width, int escapement, LOGFONT *font) {
  memset(font, 0, sizeof *font);
  font->lfHeight = height;
  font->lfWidth = width;
  font->lfEscapement = escapement;
  font->lfOrientation = escapement;
  font->lfWeight = FontWeight(face.style);
  font->lfItalic = (face.style & ZRT_ITALIC) ? 1 : 0;
  font->lfUnderline = (face.style & ZRT_UNDERLINE) ? 1 : 0;
  font->lfStrikeOut = (face.style & ZRT_STRIKEOUT) ? 1 : 0;
  WORD charset = face.style & ZRT_CHARSETMASK;
  font->lfCharSet = charset == ZRT_CHARSET_SYMBOL ? SYMBOL_CHARSET
                    : charset == ZRT_CHARSET_OEM  ? OEM_CHARSET
                                                  : ANSI_CHARSET;
  font->lfOutPrecision = OUT_STROKE_PRECIS;
  font->lfClipPrecision = CLIP_STROKE_PRECIS;
  font->lfQuality = PROOF_QUALITY;
  font->lfPitchAndFamily = static_cast<BYTE>(face.pitchFamily & 0xF3);
  size_t n = strnlen(face.name, sizeof face.name);
  if (n >= sizeof font->lfFaceName) n = sizeof font->lfFaceName - 1;
  memcpy(font->lfFaceName, face.name, n);
  font->lfFaceName[n] = '\0';
}

bool FitsPlaceable(const RECT &bounds, LONG resolution) {
  auto fits = [](LONG v) { return v >= -32768 && v <= 32767; };
  return resolution >= 1 && resolution <= 65535 && fits(bounds.left) && fits(bounds.top) && fits(bounds.right) &&
         fits(bounds.bottom);
}

void PlaceableHeader(const RECT &bounds, LONG resolution, BYTE out[kPlaceableSize]) {
  memset(out, 0, kPlaceableSize);
  Put32(out, kPlaceableKey);
  Put16(out + 6, static_cast<unsigned>(bounds.left) & 0xFFFF);
  Put16(out + 8, static_cast<unsigned>(bounds.top) & 0xFFFF);
  Put16(out + 10, static_cast<unsigned>(bounds.right) & 0xFFFF);
  Put16(out + 12, static_cast<unsigned>(bounds.bottom) & 0xFFFF);
  Put16(out + 14, static_cast<unsigned>(resolution) & 0xFFFF);
  unsigned sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= Get16(out + 2 * i);
  Put16(out + 20, sum);
}

void PictureExtents(const RECT &bounds, LONG resolution, int *x, int *y) {
  long long w = llabs(static_cast<long long>(bounds.right) - bounds.left);
  long long h = llabs(static_cast<long long>(bounds.bottom) - bounds.top);
  long long r = resolution > 0 ? resolution : 1;
  long long ex = (w * 2540 + r / 2) / r, ey = (h * 2540 + r / 2) / r;
  long long most = ex > ey ? ex : ey;
  if (most > 32767) {
    ex = ex * 32767 / most;
    ey = ey * 32767 / most;
  }
  *x = static_cast<int>(ex);
  *y = static_cast<int>(ey);
}

bool ClipboardHeader(const RECT &bounds, LONG resolution, size_t metafileSize, BYTE out[kClipboardSize]) {
  if (metafileSize > 0xFFFFFFFFu - 8) return false;
  memset(out, 0, kClipboardSize);
  Put16(out, 50000);
  Put16(out + 2, 1);
  Put16(out + 4, 3);  // a metafile picture
  Put32(out + 6, static_cast<DWORD>(metafileSize + 8));
  Put32(out + 10, 93);
  memcpy(out + 14, "&Picture", 8);
  int x, y;
  PictureExtents(bounds, resolution, &x, &y);
  Put16(out + 93, MM_ANISOTROPIC);
  Put16(out + 95, static_cast<unsigned>(x));
  Put16(out + 97, static_cast<unsigned>(y));
  return true;
}

bool CheckDibHeader(const BITMAPINFO *info, size_t headerLength, UINT usage, DibLayout *layout) {
  if (info == nullptr || usage > 1 || headerLength < 12) return false;
  const BYTE *p = reinterpret_cast<const BYTE *>(info);
  DibLayout l{};
  l.headerSize = Get32(p);
  size_t entrySize;
  WORD planes;
  if (l.headerSize == 12) {
    l.width = Get16(p + 4);
    l.height = Get16(p + 6);
    planes = Get16(p + 8);
    l.bitCount = Get16(p + 10);
    l.bottomUp = true;
    l.compression = BI_RGB;
    l.colors = l.bitCount <= 8 ? size_t{1} << l.bitCount : 0;
    entrySize = usage == 1 ? 2 : 3;
  } else {
    if (l.headerSize < 40 || l.headerSize > headerLength) return false;
    l.width = static_cast<LONG>(Get32(p + 4));
    LONG h = static_cast<LONG>(Get32(p + 8));
    planes = Get16(p + 12);
    l.bitCount = Get16(p + 14);
    l.compression = Get32(p + 16);
    DWORD used = Get32(p + 32);
    if (h == INT32_MIN) return false;
    l.bottomUp = h > 0;
    l.height = h < 0 ? -h : h;
    if (l.bitCount <= 8) {
      size_t most = size_t{1} << l.bitCount;
      if (used > most) return false;
      l.colors = used ? used : most;
    } else {
      l.colors = used;
      if (used > 256) return false;
    }
    entrySize = usage == 1 ? 2 : 4;
  }
  if (planes != 1 || l.width <= 0 || l.height <= 0 || l.width > 0x8000 || l.height > 0x8000) return false;
  switch (l.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (l.compression != BI_RGB) return false;
      break;
    case 16:
    case 32:
      if (l.compression != BI_RGB && l.compression != BI_BITFIELDS) return false;
      break;
    default:
      return false;
  }
  l.tableBytes = l.colors * entrySize + (l.compression == BI_BITFIELDS && l.headerSize == 40 ? 12 : 0);
  if (l.headerSize + l.tableBytes > headerLength && headerLength != SIZE_MAX) return false;
  l.bitsOffset = l.headerSize + l.tableBytes;
  l.stride = ((static_cast<size_t>(l.width) * l.bitCount + 31) / 32) * 4;
  l.bitsSize = l.stride * static_cast<size_t>(l.height);
  *layout = l;
  return true;
}

bool CheckPackedDib(const void *dib, size_t length, UINT usage, DibLayout *layout) {
  if (dib == nullptr) return false;
  DibLayout l;
  if (!CheckDibHeader(static_cast<const BITMAPINFO *>(dib), length, usage, &l)) return false;
  if (length != SIZE_MAX && (l.bitsOffset > length || l.bitsSize > length - l.bitsOffset)) return false;
  *layout = l;
  return true;
}

}  // namespace gdirules
