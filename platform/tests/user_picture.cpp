// Pictures of windows read back from the PNG files the stand-in writes.

#include "user_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "win/test.h"

namespace usertest {
namespace {

// Reads an 8-bit RGB or RGBA PNG into COLORREF pixels.
bool ReadPng(const std::string &path, int &width, int &height, std::vector<COLORREF> &out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value. The block is then skipped
  // with ok still false, and the cleanup below runs on every path.
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    // The transforms leave one byte for each channel: 16-bit samples are cut to 8, packed ones
    // spread out and palettes turned into RGB. The indexing below relies on that.
    png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    int channels = png_get_channels(png, info);
    // The rows belong to the libpng structures and go with them, so the pixels are copied out
    // before the destroy call.
    png_bytepp rows = png_get_rows(png, info);
    out.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const png_byte *p = rows[y] + static_cast<size_t>(x) * channels;
        // With one or two channels the first is grey and is used for all three colours. Alpha is
        // ignored.
        out[static_cast<size_t>(y) * width + x] = channels >= 3 ? RGB(p[0], p[1], p[2]) : RGB(p[0], p[0], p[0]);
      }
    ok = channels >= 1;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return ok;
}

}  // namespace

// Any failure leaves the width at 0, which is what ok() tests.
Picture::Picture(HWND window) {
  static int serial = 0;
  HBITMAP picture = ZrTestWindowPicture(window);
  if (picture == nullptr) return;
  // The process id keeps test programs running side by side apart, and the serial keeps the
  // pictures of one program apart.
  std::string path = (std::filesystem::path(testing::TempDir()) /
                      ("zrwin-picture-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".png"))
                         .string();
  bool saved = ZrSaveBitmapPng(picture, path.c_str());
  DeleteObject(picture);
  // ReadPng sets the size before it is sure to succeed, so a failure resets it. Otherwise At could
  // index pixels that were never stored.
  if (saved && !ReadPng(path, width_, height_, pixels_)) width_ = height_ = 0;
  std::remove(path.c_str());
}

COLORREF Picture::At(int x, int y) const {
  // CLR_INVALID equals no RGB value, so a point outside never matches a real colour.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

int Picture::Count(const RECT &r, COLORREF color) const {
  int n = 0;
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(height_, r.bottom); ++y)
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width_, r.right); ++x) n += At(x, y) == color;
  return n;
}

RECT Picture::Ink(const RECT &r, COLORREF color) const {
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(height_, r.bottom); ++y)
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width_, r.right); ++x) {
      if (At(x, y) != color) continue;
      // The first match replaces the empty box, whose zeros would otherwise hold left and top at
      // 0. Matches at (20, 10) and (23, 13) give {20, 10, 21, 11}, then {20, 10, 24, 14}: right
      // and bottom lie one past the ink.
      if (!any) box = {x, y, x + 1, y + 1};
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
             std::max<LONG>(box.bottom, y + 1)};
      any = true;
    }
  return box;
}

std::string Picture::Art(const RECT &r, COLORREF color) const {
  // The leading newline puts the first row on a line of its own in a failure message, so the
  // columns line up.
  std::string s = "\n";
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(height_, r.bottom); ++y) {
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width_, r.right); ++x)
      s += At(x, y) == color ? '#' : '.';
    s += '\n';
  }
  return s;
}

}  // namespace usertest
