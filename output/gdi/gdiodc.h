// The GDI processor's device context and what its slot files share.
#pragma once

#include "frame/frame.h"
#include "ima.h"
#include "zro.h"
#include "zroframe.h"
#include "zroslots.h"

// Device flags.
constexpr DWORD kNotRaster = 0x0001;       // the device is a plotter
constexpr DWORD kPaletteDisplay = 0x0002;  // a raster display with a palette of 236 free entries or more

struct GdiOdc {
  ODC head;
  LONG device;  // 1 for a real device (window, paint, printer, bitmap)
  DWORD deviceFlags;
  HDC dc;
  COLORREF penColor;
  LONG penStyle;
  LONG penWidth;
  LONG penChanged;
  HPEN priorPen;  // what the device context had before (devices only)
  HPEN pen;       // the current pen, the processor's own
  COLORREF brushColor;
  LONG brushStyle;
  HGLOBAL pattern;  // packed DIB, the processor's own, or null
  DWORD patternLength;
  POINT brushOrigin;
  LONG brushChanged;
  HBRUSH priorBrush;
  HBRUSH brush;
  HWND window;
  PAINTSTRUCT paint;
  GdiOdc *pushed;  // the last pushed state; its own field links the older ones
  LONG resolution;
  RECT bounds;
};

// The source module named in reports.
constexpr const char *kGdiModule = "zrogdi";

extern const ZRO_TABLE kGdiTable;

// The record behind a key, reported when it is not live.
GdiOdc *Gdi(HODC handle, int line);
// Every drawing slot's start: on an export the pump and the tick (the
// record may go meanwhile: null), then the realisation of pen and brush
// (`realized` says whether it worked).
GdiOdc *BeginDrawing(HODC handle, bool *realized, int line);
int Report(const GdiOdc *odc, int line, UINT id, WORD flags);

// A colour for the device: bit 31 becomes the system's palette-relative
// bit on a palette display (`always`: on every device), else it is dropped.
COLORREF DeviceColor(const GdiOdc *odc, COLORREF color, bool always = false);

// attributes.cpp
int RealizePenAndBrush(GdiOdc *odc);
HBRUSH CreateDitherBrush(COLORREF color);
// True when a pushed state names the pen or brush.
bool PushedNames(const GdiOdc *odc, HGDIOBJ object);

// devices.cpp: the right-bottom corner moved on by one device pixel (devices).
RECT ExtendCorner(const GdiOdc *odc, const RECT &rect);

