// The slot routines of an output processor, by the names of their ZRO_TABLE
// slots. Each processor defines those it fills its table with, in the file
// of their concern; the others stay undefined.
#pragma once

#include "ima.h"
#include "zro.h"
#include "zrtype.h"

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
int WINAPI ZROSetBrushBkColor(HODC odc, COLORREF color);
COLORREF WINAPI ZROGetBrushBkColor(HODC odc);
int WINAPI ZROSetBrushBkMode(HODC odc, int mode);
int WINAPI ZROGetBrushBkMode(HODC odc);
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
