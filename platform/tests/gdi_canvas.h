// A small drawing surface for GDI tests: a memory DC holding a white
// 32-bit bitmap, with helpers to read and compare its pixels.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"

namespace gditest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = kWhite) : w_(width), h_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    // A colour bitmap: compatible with the screen, not with the mono memory DC.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    bitmap_ = CreateCompatibleBitmap(display, width, height);
    DeleteDC(display);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return w_; }
  int height() const { return h_; }

  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, w_, h_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  // Each pixel set to colour(x, y).
  template <class Colour>
  void Paint(Colour colour) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) SetPixel(dc_, x, y, colour(x, y));
  }
  // A clip of the two boxes selected: the region, for the caller to delete.
  HRGN ClipToBoxes(const RECT &a, const RECT &b) {
    HRGN clip = CreateRectRgn(a.left, a.top, a.right, a.bottom);
    HRGN second = CreateRectRgn(b.left, b.top, b.right, b.bottom);
    CombineRgn(clip, clip, second, RGN_OR);
    DeleteObject(second);
    SelectClipRgn(dc_, clip);
    return clip;
  }
  // The pixel in device coordinates, whatever the mapping.
  COLORREF At(int x, int y) const { return Pixels()[static_cast<size_t>(y) * w_ + x]; }
  // Every pixel as COLORREF, top row first (read with GetDIBits).
  std::vector<uint32_t> Pixels() const {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w_;
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(static_cast<size_t>(w_) * h_);
    GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(h_), px.data(), &bi, DIB_RGB_COLORS);
    for (auto &p : px) p = Swap(p) & 0xFFFFFF;
    return px;
  }
  // Rows of characters for failure messages: '.' for `ground`, else '#'.
  std::string Art(COLORREF ground = kWhite) const {
    std::vector<uint32_t> px = Pixels();
    std::string s;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) s += px[static_cast<size_t>(y) * w_ + x] == ground ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (uint32_t p : Pixels()) n += p == c;
    return n;
  }

 private:
  static uint32_t Swap(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The header of a bottom-up (or, with a negative height, top-down) DIB.
inline BITMAPINFO DibInfo(int width, int height, int bitCount) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bitCount), BI_RGB, 0, 0, 0, 0, 0};
  return bi;
}

// Selects an object for a scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected &) = delete;
  Selected &operator=(const Selected &) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_, old_;
};

// A ring of `steps` points around (cx, cy) at radius r, rounded to whole
// units, clockwise on the screen or (reverse) counter-clockwise.
inline std::vector<POINT> RoundRing(double cx, double cy, double r, int steps, bool reverse) {
  std::vector<POINT> ring;
  for (int i = 0; i < steps; ++i) {
    const double a = (reverse ? -2 : 2) * M_PI * i / steps;
    ring.push_back(
        {static_cast<LONG>(std::lround(cx + r * std::cos(a))), static_cast<LONG>(std::lround(cy + r * std::sin(a)))});
  }
  return ring;
}

}  // namespace gditest
