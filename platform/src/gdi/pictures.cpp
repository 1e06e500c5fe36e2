// Saving a bitmap as PNG (libpng, 8-bit RGB, or 1-bit grey for monochrome
// bitmaps) or as a BMP file (24-bit, or 1-bit for monochrome bitmaps),
// written field by field.

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gdi/objects.h"
#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// The picture's bytes written safely over the file named.
BOOL Save(const char *path, const std::vector<uint8_t> &bytes) {
  return path != nullptr && ZrWriteFileSafely(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

// What stopped libpng, for the write's cause; its warnings are dropped
// (it would print both on standard error).
struct PngStop {
  std::string cause;
};

void PngError(png_structp png, png_const_charp message) {
  static_cast<PngStop *>(png_get_error_ptr(png))->cause = std::string("libpng: ") + (message ? message : "");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void AppendPng(png_structp png, png_bytep data, png_size_t size) {
  auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + size);
  } catch (const std::bad_alloc &) {
    static_cast<PngStop *>(png_get_error_ptr(png))->cause = strerror(ENOMEM);
    png_longjmp(png, 1);  // no exception crosses libpng
  }
}

// The bitmap as PNG bytes; false with `stop` saying why when libpng
// stops (it lives in the caller's frame, which a jump back leaves alone).
bool WritePng(const Bitmap &b, std::vector<uint8_t> *out, PngStop *stop) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, stop, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    if (png) png_destroy_write_struct(&png, nullptr);
    stop->cause = strerror(ENOMEM);
    return false;
  }
  bool mono = b.bitsPixel == 1;
  std::vector<png_byte> row(static_cast<size_t>(b.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Any size PNG allows (2^31 - 1 pixels a side), past libpng's own
  // default of a million.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(png, out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(b.width), static_cast<png_uint_32>(b.height), mono ? 1 : 8,
               mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < b.width; ++x) {
      uint32_t p = b.At(x, y);
      if (mono) {
        if (p) row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
      } else {
        row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(p >> 16);
        row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(p >> 8);
        row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(p);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void Put16(std::vector<uint8_t> &v, unsigned w) {
  v.push_back(static_cast<uint8_t>(w));
  v.push_back(static_cast<uint8_t>(w >> 8));
}
void Put32(std::vector<uint8_t> &v, uint32_t d) {
  Put16(v, d & 0xFFFF);
  Put16(v, d >> 16);
}

std::vector<uint8_t> BmpBytes(const Bitmap &b) {
  int bits = b.bitsPixel == 1 ? 1 : 24;
  std::vector<uint32_t> table = DefaultTable(bits, nullptr);
  std::vector<uint8_t> image = EncodeDibBits(b, bits, table, false);
  uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
  std::vector<uint8_t> out;
  Put16(out, 0x4D42);  // "BM"
  Put32(out, offset + static_cast<uint32_t>(image.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(b.width));
  Put32(out, static_cast<uint32_t>(b.height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, BI_RGB);
  Put32(out, static_cast<uint32_t>(image.size()));
  Put32(out, 3780);  // 96 dpi in pixels per metre
  Put32(out, 3780);
  Put32(out, static_cast<uint32_t>(table.size()));
  Put32(out, 0);
  for (uint32_t c : table) Put32(out, c);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace

extern "C" {

BOOL ZrSaveBitmapPng(HBITMAP bitmap, const char *path) {
  SetWriteCause("");
  Bitmap *b = AsBitmap(bitmap);
  if (b == nullptr) return FALSE;
  std::vector<uint8_t> bytes;
  PngStop stop;
  if (!WritePng(*b, &bytes, &stop)) {
    SetWriteCause(stop.cause);
    return FALSE;
  }
  return Save(path, bytes);
}

BOOL ZrSaveBitmapBmp(HBITMAP bitmap, const char *path) {
  SetWriteCause("");
  Bitmap *b = AsBitmap(bitmap);
  if (b == nullptr) return FALSE;
  return Save(path, BmpBytes(*b));
}

}  // extern "C"
