// Pictures of windows as a test sees them: ZrTestWindowPicture saved with
// ZrSaveBitmapPng and read back with libpng, with helpers that find pixels
// and the ink of text in it.
#pragma once

#include <string>
#include <vector>

#include "win/win.h"

namespace usertest {

class Picture {
 public:
  // Paints nothing: pump the queue first.
  explicit Picture(HWND window);
  bool ok() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF At(int x, int y) const;
  // How many pixels of the colour lie in the rectangle.
  int Count(const RECT &r, COLORREF color) const;
  int Count(COLORREF color) const { return Count(RECT{0, 0, width_, height_}, color); }
  // The bounding box of the pixels of the colour in the rectangle; empty
  // when there are none.
  RECT Ink(const RECT &r, COLORREF color) const;
  // Rows of characters for failure messages: '#' for the colour, '.' else.
  std::string Art(const RECT &r, COLORREF color) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<COLORREF> pixels_;
};

// A system colour, for comparing with pixels.
inline COLORREF Sys(int index) { return GetSysColor(index); }

}  // namespace usertest
