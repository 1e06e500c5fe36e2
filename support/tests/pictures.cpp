#include "pictures.h"

#include <png.h>
#include <stdio.h>

#include "win/test.h"

namespace supporttest {

int Picture::Count(const RECT &r, uint32_t color) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (At(x, y) == color) ++n;
  return n;
}

Picture ReadPng(const std::string &path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return p;
}

Picture SaveAndRead(HWND window, const std::string &path) {
  HDC dc = GetWindowDC(window);
  bool saved = dc && ZrSaveBitmapPng(ZrDcBitmap(dc), path.c_str());
  if (dc) ReleaseDC(window, dc);
  return saved ? ReadPng(path) : Picture{};
}

}  // namespace supporttest
