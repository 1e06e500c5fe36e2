// The GDI processor's device context and what its slot files share.
#pragma once

#include "frame/frame.h"
#include "ima.h"
#include "zro.h"
#include "zroframe.h"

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

// Slots.
HODC WINAPI ZROCreateWindowODC(void *instance, HWND window, const IMA_TABLE *ima, ZRO_TABLE *copy);
HODC WINAPI ZROCreateBeginPaintODC(void *instance, HWND window, const IMA_TABLE *ima, ZRO_TABLE *copy);
HODC WINAPI ZROCreateMetafileODC(void *instance, const IMA_TABLE *ima, ZRO_TABLE *copy);
HODC WINAPI ZROCreatePrinterODC(void *instance, LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *settings,
                                const IMA_TABLE *ima, ZRO_TABLE *copy);
HODC WINAPI ZROCreateBitmapODC(void *instance, HODC compatible, const IMA_TABLE *ima, ZRO_TABLE *copy);
HODC WINAPI ZROCreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima,
                               ZRO_TABLE *copy);
HDC WINAPI ZROGetDC(HODC odc);
LONG_PTR WINAPI ZRODeleteODC(HODC odc);
int WINAPI ZROPushODC(HODC odc);
int WINAPI ZROPopODC(HODC odc);
LONG WINAPI ZROGetOutputCaps(HODC odc, int index);
int WINAPI ZROSetMapMode(HODC odc, int mode);
int WINAPI ZROGetMapMode(HODC odc);
int WINAPI ZROSetWindow(HODC odc, const POINT *origin, const SIZE *extent);
int WINAPI ZROGetWindow(HODC odc, POINT *origin, SIZE *extent);
int WINAPI ZROSetViewport(HODC odc, const POINT *origin, const SIZE *extent);
int WINAPI ZROGetViewport(HODC odc, POINT *origin, SIZE *extent);
int WINAPI ZROLogToDev(HODC odc, const POINT *source, POINT *destination, int count);
int WINAPI ZRODevToLog(HODC odc, const POINT *source, POINT *destination, int count);

int WINAPI ZROSetPenColor(HODC odc, COLORREF color);
COLORREF WINAPI ZROGetPenColor(HODC odc);
int WINAPI ZROSetPenBkColor(HODC odc, COLORREF color);
COLORREF WINAPI ZROGetPenBkColor(HODC odc);
int WINAPI ZROSetPenBkMode(HODC odc, int mode);
int WINAPI ZROGetPenBkMode(HODC odc);
int WINAPI ZROSetPenStyle(HODC odc, int style);
int WINAPI ZROGetPenStyle(HODC odc);
int WINAPI ZROSetPenWidth(HODC odc, int width);
int WINAPI ZROGetPenWidth(HODC odc);
int WINAPI ZROSetBrushColor(HODC odc, COLORREF color);
COLORREF WINAPI ZROGetBrushColor(HODC odc);
int WINAPI ZROSetBrushStyle(HODC odc, int style);
int WINAPI ZROGetBrushStyle(HODC odc);
int WINAPI ZROSetFillPattern(HODC odc, const void *dib, DWORD length);
DWORD WINAPI ZROGetFillPattern(HODC odc, void *buffer);
int WINAPI ZROSetBrushOrigin(HODC odc, const POINT *point);
int WINAPI ZROGetBrushOrigin(HODC odc, POINT *point);

int WINAPI ZROPolyline(HODC odc, const POINT *points, int count);
int WINAPI ZROPolygon(HODC odc, const POINT *points, int count);
int WINAPI ZROPolyPolygon(HODC odc, const POINT *points, const INT *counts, int rings);
int WINAPI ZRORectangle(HODC odc, const RECT *rect);
int WINAPI ZROEllipse(HODC odc, const RECT *rect);
int WINAPI ZRORoundRect(HODC odc, const RECT *rect, const POINT *radii);
int WINAPI ZROPie(HODC odc, const RECT *rect, const POINT *start, const POINT *end);
int WINAPI ZRODrawDIB(HODC odc, int x, int y, int sourceX, int sourceY, const void *bits, const BITMAPINFO *info,
                      DWORD rop);
int WINAPI ZROTextOut(HODC odc, int x, int y, const INT *advanceX, const INT *advanceY, const char *text, int count,
                      const TypefaceRecord *face, int height, int width, int escapement, COLORREF color);
int WINAPI ZROExportText(HODC odc, int x, int y, const INT *advanceX, const INT *advanceY, const char *text, int count,
                         const TypefaceRecord *face, int height, int width, int escapement, COLORREF color);
int WINAPI ZROStretchDIB(HODC odc, const RECT *destination, const BitmapDescriptor *bitmap);
