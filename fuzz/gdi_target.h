// What the GDI fuzz targets draw into: a 64 x 64 colour bitmap in a fresh
// memory DC, so that one input leaves nothing behind for the next.
#pragma once

#include "win/win.h"

struct FuzzTarget {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ old;
  FuzzTarget() {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    bitmap = CreateCompatibleBitmap(screen, 64, 64);
    DeleteDC(screen);
    old = SelectObject(dc, bitmap);
  }
  ~FuzzTarget() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  FuzzTarget(const FuzzTarget &) = delete;
  FuzzTarget &operator=(const FuzzTarget &) = delete;
};
