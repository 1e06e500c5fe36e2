// A small image library for the tests of the libraries that bind it: the
// names a binding needs, the twelve operations the system calls with just
// enough behaviour to be observed, and a control export. Images are packed
// bottom-up DIBs in a table of live images with never-reused keys; the
// colour operations only note themselves and set the bits per pixel; a
// save writes the image's DIB as a BMP file; a decode reads a BMP file, or
// page n of a test container ("ZRPAGES", a type byte, a page count, then
// each page's length and BMP bytes), and a CUT file gets a companion
// .pal file. Progress: once per row, -1 stops with -18.

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "win/win.h"
// The interface's declarations are the library's exports (the version
// script says which).
#pragma GCC visibility push(default)
#include "accuisr5.h"
#pragma GCC visibility pop

namespace {

struct Image {
  HGLOBAL dib;
  int width, height, bits;
};

std::map<int, Image> gImages;
int gNextKey = 1;
void *gContext = nullptr;
ImgStatusProc gCallback = nullptr;
int gSaveError = 0, gDecodeError = 0, gPaletteEntries = -1, gInstalls = 0;
std::string gLog;

void Note(const std::string &what) {
  if (!gLog.empty()) gLog += ' ';
  gLog += what;
}

DWORD U32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

// Rows of progress; the answer of a stop.
int Progress(int rows) {
  for (int i = 0; i < rows; ++i)
    if (gCallback && gCallback(gContext, rows) == -1) return IMG_ERR_CANCELLED;
  return 0;
}

int Add(HGLOBAL dib, int width, int height, int bits) {
  int key = gNextKey++;
  gImages[key] = Image{dib, width, height, bits};
  return key;
}

Image *Find(int key) {
  auto it = gImages.find(key);
  return it == gImages.end() ? nullptr : &it->second;
}

// A packed DIB from the bytes of a BMP file, checked against its length.
int FromBmp(const BYTE *p, size_t size) {
  if (size < 14 + 40 || p[0] != 'B' || p[1] != 'M') return IMG_ERR_BADFILE;
  const BYTE *d = p + 14;
  size_t n = size - 14;
  if (U32(d) < 40 || U32(d) > n) return IMG_ERR_BADFILE;
  int width = static_cast<int>(U32(d + 4)), height = static_cast<int>(U32(d + 8));
  int bits = d[14] | (d[15] << 8);
  if (width <= 0 || height == 0 || height < -32768 || height > 32768 || width > 32768) return IMG_ERR_BADFILE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
  if (block == nullptr) return IMG_ERR_MEMORY;
  memcpy(GlobalLock(block), d, n);
  GlobalUnlock(block);
  int rows = height < 0 ? -height : height;
  int stop = Progress(rows);
  if (stop) {
    GlobalFree(block);
    return stop;
  }
  return Add(block, width, height, bits);
}

}  // namespace

extern "C" {

ZR_EXPORT int WINAPI IMG_decompress_bitmap_fd(HFILE file, int offset, int image) {
  Note("decode:" + std::to_string(image));
  if (gDecodeError) {
    int e = gDecodeError;
    gDecodeError = 0;
    return e;
  }
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  if (_llseek(file, offset, 0) < 0) return IMG_ERR_OPEN;
  for (UINT got; (got = _lread(file, chunk, sizeof chunk)) > 0 && got != static_cast<UINT>(HFILE_ERROR);)
    bytes.insert(bytes.end(), chunk, chunk + got);
  if (bytes.size() >= 9 && memcmp(bytes.data(), "ZRPAGES", 7) == 0) {
    size_t at = 9;
    int count = bytes[8];
    if (image < 0 || image >= count) return IMG_ERR_PAGE;
    for (int i = 0;; ++i) {
      if (at + 4 > bytes.size()) return IMG_ERR_BADFILE;
      size_t length = U32(&bytes[at]);
      at += 4;
      if (length > bytes.size() - at) return IMG_ERR_BADFILE;
      if (i == image) return FromBmp(&bytes[at], length);
      at += length;
    }
  }
  if (image != 0) return IMG_ERR_PAGE;
  return FromBmp(bytes.data(), bytes.size());
}

ZR_EXPORT HGLOBAL WINAPI IMG_bitmap_info(int image, int *width, int *height, int *bitsPerPixel) {
  Image *i = Find(image);
  if (i == nullptr) return nullptr;
  if (width) *width = i->width;
  if (height) *height = i->height;
  if (bitsPerPixel) *bitsPerPixel = i->bits;
  return i->dib;
}

ZR_EXPORT int WINAPI IMG_delete_bitmap(int image) {
  Image *i = Find(image);
  if (i == nullptr) return IMG_ERR_HANDLE;
  GlobalFree(i->dib);
  gImages.erase(image);
  return 0;
}

ZR_EXPORT int WINAPI IMGLOW_get_filetype(const char *path) {
  FILE *f = path ? fopen(path, "rb") : nullptr;
  if (f == nullptr) return IMG_ERR_OPEN;
  BYTE head[9] = {};
  size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  if (n >= 2 && head[0] == 'B' && head[1] == 'M') return IMG_TYPE_BMP;
  if (n == 9 && memcmp(head, "ZRPAGES", 7) == 0) return head[7];
  return IMG_ERR_BADFILE;
}

ZR_EXPORT int WINAPI IMG_set_statusbar(void *context, ImgStatusProc callback, int install) {
  gContext = install ? context : nullptr;
  gCallback = install ? callback : nullptr;
  if (install) ++gInstalls;
  return 0;
}

#define ZR_FAKE_REDUCTION(name, depth)       \
  ZR_EXPORT int WINAPI name(int image) {     \
    Image *i = Find(image);                  \
    if (i == nullptr) return IMG_ERR_HANDLE; \
    Note(#name);                             \
    i->bits = depth;                         \
    return 0;                                \
  }
ZR_FAKE_REDUCTION(IMG_promote_8, 8)
ZR_FAKE_REDUCTION(IMG_promote_24, 24)
ZR_FAKE_REDUCTION(IMG_popularity_color, 8)
ZR_FAKE_REDUCTION(IMG_diffusion_color, 4)
ZR_FAKE_REDUCTION(IMG_halftone_mono, 1)
#undef ZR_FAKE_REDUCTION

ZR_EXPORT int WINAPI IMG_save_bitmap(int image, const char *path, int type) {
  Image *i = Find(image);
  if (i == nullptr) return IMG_ERR_HANDLE;
  Note("save:" + std::to_string(type) + "@" + std::to_string(i->bits));
  if (gSaveError) {
    int e = gSaveError;
    gSaveError = 0;
    return e;
  }
  FILE *f = fopen(path, "wb");
  if (f == nullptr) return IMG_ERR_CREATE;
  const BYTE *dib = static_cast<const BYTE *>(GlobalLock(i->dib));
  DWORD size = static_cast<DWORD>(GlobalSize(i->dib));
  DWORD offset = 14 + U32(dib) + (dib[14] <= 8 ? (4u << dib[14]) : 0);
  BYTE header[14] = {'B', 'M'};
  DWORD total = 14 + size;
  for (int k = 0; k < 4; ++k) {
    header[2 + k] = static_cast<BYTE>(total >> (8 * k));
    header[10 + k] = static_cast<BYTE>(offset >> (8 * k));
  }
  fwrite(header, 1, sizeof header, f);
  // Half the rows, then the progress: a stopped save leaves a part.
  fwrite(dib, 1, size / 2, f);
  int stop = Progress(i->height < 0 ? -i->height : i->height);
  if (stop == 0) fwrite(dib + size / 2, 1, size - size / 2, f);
  GlobalUnlock(i->dib);
  fclose(f);
  // A CUT file's palette goes beside it, named after it.
  if (type == IMG_TYPE_CUT) {
    std::string palette = path;
    size_t dot = palette.rfind('.'), slash = palette.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) palette.erase(dot);
    if (FILE *p = fopen((palette + ".pal").c_str(), "wb")) {
      fputs("palette", p);
      fclose(p);
    }
  }
  return stop;
}

ZR_EXPORT int WINAPI IMG_create_handle_ddb(HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm;
  if (bitmap == nullptr || GetObject(bitmap, sizeof bm, &bm) == 0) return IMG_ERR_HANDLE;
  gPaletteEntries = palette ? static_cast<int>(GetPaletteEntries(palette, 0, 0, nullptr)) : 0;
  Note("ddb:" + std::to_string(gPaletteEntries));
  int bits = bm.bmBitsPixel <= 8 ? 8 : 24;
  DWORD stride = ((DWORD(bm.bmWidth) * bits + 31) / 32) * 4;
  DWORD colours = bits == 8 ? 256 : 0;
  DWORD size = 40 + colours * 4 + stride * DWORD(bm.bmHeight);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return IMG_ERR_MEMORY;
  auto *info = static_cast<BITMAPINFO *>(GlobalLock(block));
  info->bmiHeader.biSize = 40;
  info->bmiHeader.biWidth = bm.bmWidth;
  info->bmiHeader.biHeight = bm.bmHeight;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  info->bmiHeader.biClrUsed = colours;
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), reinterpret_cast<BYTE *>(info) + 40 + colours * 4,
                       info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  GlobalUnlock(block);
  if (rows == 0) {
    GlobalFree(block);
    return IMG_ERR_UNKNOWN;
  }
  return Add(block, bm.bmWidth, bm.bmHeight, bits);
}

// What the tests read and set: 0 clears everything (the images freed), 1
// the live images, 2 the next save's error, 3 the next decode's error, 4
// the palette entries of the last DDB, 5 the callback installs so far.
ZR_EXPORT int WINAPI ImgFakeControl(int what, int value) {
  switch (what) {
    case 0:
      for (auto &[key, image] : gImages) GlobalFree(image.dib);
      gImages.clear();
      gLog.clear();
      gSaveError = gDecodeError = gInstalls = 0;
      gPaletteEntries = -1;
      gCallback = nullptr;
      gContext = nullptr;
      return 0;
    case 1:
      return static_cast<int>(gImages.size());
    case 2:
      gSaveError = value;
      return 0;
    case 3:
      gDecodeError = value;
      return 0;
    case 4:
      return gPaletteEntries;
    case 5:
      return gInstalls;
  }
  return -1;
}

// The operations called so far, separated by blanks.
ZR_EXPORT const char *WINAPI ImgFakeLog() { return gLog.c_str(); }

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#define ZR_FAKE_UNCALLED(name) \
  ZR_EXPORT int WINAPI name(void) { return IMG_ERR_UNSUPPORTED; }
#include "fakeimg_uncalled.inc"

}  // extern "C"
