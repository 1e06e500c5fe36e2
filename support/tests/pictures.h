// Pictures of windows for the tests: a window's backing bitmap saved as PNG
// by the stand-in and read back with libpng.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "win/win.h"

namespace supporttest {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Pixels of the rectangle (right and bottom excluded) with the colour.
  int Count(const RECT &r, uint32_t color) const;
};

// The window's whole backing bitmap, saved as `path` and read back; an
// empty picture when either step fails.
Picture SaveAndRead(HWND window, const std::string &path);
Picture ReadPng(const std::string &path);

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x0000FF;

}  // namespace supporttest
