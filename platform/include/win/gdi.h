/* Graphics device interface of the platform stand-in.
 *
 * Device contexts draw into 32-bit device-independent bitmaps with GDI's
 * aliased rules; a metafile device context records standard metafile
 * records instead; fonts come from fontconfig and FreeType. Windows names,
 * signatures and values, declared here from what the libraries call. */
#ifndef ZR_WIN_GDI_H
#define ZR_WIN_GDI_H

#include "win/types.h"

ZRWIN_BEGIN

/* ---- Colours ---------------------------------------------------------------- */
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

/* ---- Object types and stock objects --------------------------------------- */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

ZRWIN_API HGDIOBJ WINAPI GetStockObject(int object);
/* Fails for a bad handle and for an object selected into a DC (Windows
 * keeps a selected object); stock objects are never deleted (TRUE). */
ZRWIN_API BOOL WINAPI DeleteObject(HGDIOBJ object);
ZRWIN_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
ZRWIN_API int WINAPI GetObject(HGDIOBJ object, int size, LPVOID buffer);
ZRWIN_API DWORD WINAPI GetObjectType(HGDIOBJ object);
ZRWIN_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);

/* ---- Pens and brushes -------------------------------------------------------- */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

ZRWIN_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
ZRWIN_API HPEN WINAPI CreatePenIndirect(const LOGPEN *pen);
ZRWIN_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
ZRWIN_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
ZRWIN_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
/* `packedDib` is a global block holding a packed DIB (header, colour table,
 * bits); the brush keeps its own copy. */
ZRWIN_API HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage);
ZRWIN_API HBRUSH WINAPI CreateDIBPatternBrushPt(LPCVOID packedDib, UINT usage);
ZRWIN_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush);

/* ---- Bitmaps and DIBs ------------------------------------------------------------ */
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

/* A device bitmap: 1 bit per pixel, or the depth of the screen. */
ZRWIN_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits);
ZRWIN_API HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *bitmap);
/* Monochrome when the DC holds a monochrome bitmap (a new memory DC holds
 * a 1 x 1 one), else of the DC's depth. */
ZRWIN_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
ZRWIN_API HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init, LPCVOID bits,
                                        const BITMAPINFO *info, UINT usage);
ZRWIN_API LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
ZRWIN_API LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, LPCVOID bits);
/* With bits null and biBitCount 0 fills the header only. Rows bottom-up
 * (top-down for a negative height), 4-byte aligned. */
ZRWIN_API int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                               UINT usage);
ZRWIN_API int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO *info,
                               UINT usage);

/* ---- Device contexts ------------------------------------------------------------- */
typedef struct _devicemodeA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
} DEVMODE, *LPDEVMODE;

#define DM_ORIENTATION 0x00000001
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

/* "DISPLAY" (driver or device) gives a screen DC; any other device name
 * must be a printer declared with ZrTestAddPrinter. */
ZRWIN_API HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *mode);
/* An information context: every query of CreateDC, no drawing. */
ZRWIN_API HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *mode);
/* A memory DC holding the stock 1 x 1 monochrome bitmap; NULL: compatible
 * with the screen. */
ZRWIN_API HDC WINAPI CreateCompatibleDC(HDC dc);
ZRWIN_API BOOL WINAPI DeleteDC(HDC dc);
ZRWIN_API int WINAPI SaveDC(HDC dc);
/* A negative level counts back from the latest save. */
ZRWIN_API BOOL WINAPI RestoreDC(HDC dc, int savedDc);

#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

ZRWIN_API int WINAPI GetDeviceCaps(HDC dc, int index);

/* ---- Attributes -------------------------------------------------------------------- */
#define TRANSPARENT 1
#define OPAQUE 2

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR

ZRWIN_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
ZRWIN_API COLORREF WINAPI GetBkColor(HDC dc);
ZRWIN_API int WINAPI SetBkMode(HDC dc, int mode);
ZRWIN_API int WINAPI GetBkMode(HDC dc);
ZRWIN_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
ZRWIN_API COLORREF WINAPI GetTextColor(HDC dc);
ZRWIN_API int WINAPI SetROP2(HDC dc, int mode);
ZRWIN_API int WINAPI GetROP2(HDC dc);
ZRWIN_API int WINAPI SetPolyFillMode(HDC dc, int mode);
ZRWIN_API int WINAPI GetPolyFillMode(HDC dc);
ZRWIN_API int WINAPI SetStretchBltMode(HDC dc, int mode);
ZRWIN_API int WINAPI GetStretchBltMode(HDC dc);
ZRWIN_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZRWIN_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin);
ZRWIN_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position);

/* ---- Mapping modes ------------------------------------------------------------------ */
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

ZRWIN_API int WINAPI SetMapMode(HDC dc, int mode);
ZRWIN_API int WINAPI GetMapMode(HDC dc);
ZRWIN_API BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZRWIN_API BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin);
ZRWIN_API BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
ZRWIN_API BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE extent);
ZRWIN_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
ZRWIN_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin);
ZRWIN_API BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
ZRWIN_API BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE extent);
ZRWIN_API BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
ZRWIN_API BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
/* Rounded to the nearest device or logical unit. */
ZRWIN_API BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
ZRWIN_API BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);

/* ---- Regions and clipping ------------------------------------------------------------- */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

ZRWIN_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
ZRWIN_API HRGN WINAPI CreateRectRgnIndirect(const RECT *rect);
ZRWIN_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
ZRWIN_API HRGN WINAPI CreateEllipticRgnIndirect(const RECT *rect);
ZRWIN_API HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
ZRWIN_API HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int fillMode);
ZRWIN_API HRGN WINAPI CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polygons, int fillMode);
ZRWIN_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
ZRWIN_API int WINAPI CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
ZRWIN_API BOOL WINAPI EqualRgn(HRGN a, HRGN b);
ZRWIN_API int WINAPI OffsetRgn(HRGN region, int dx, int dy);
ZRWIN_API int WINAPI GetRgnBox(HRGN region, LPRECT box);
ZRWIN_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
ZRWIN_API BOOL WINAPI RectInRegion(HRGN region, const RECT *rect);
ZRWIN_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
ZRWIN_API BOOL WINAPI PaintRgn(HDC dc, HRGN region);
ZRWIN_API BOOL WINAPI InvertRgn(HDC dc, HRGN region);
ZRWIN_API BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

/* The clip region is kept in device coordinates; SelectClipRgn copies the
 * region (NULL removes clipping). */
ZRWIN_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
ZRWIN_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
ZRWIN_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
ZRWIN_API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
ZRWIN_API int WINAPI OffsetClipRgn(HDC dc, int dx, int dy);
/* In logical coordinates. */
ZRWIN_API int WINAPI GetClipBox(HDC dc, LPRECT box);
/* 1 and a copy of the clip region, 0 when there is none, -1 on error. */
ZRWIN_API int WINAPI GetClipRgn(HDC dc, HRGN region);
ZRWIN_API BOOL WINAPI PtVisible(HDC dc, int x, int y);
ZRWIN_API BOOL WINAPI RectVisible(HDC dc, const RECT *rect);

/* ---- Lines and shapes ---------------------------------------------------------------------- */
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

ZRWIN_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
ZRWIN_API BOOL WINAPI LineTo(HDC dc, int x, int y);
ZRWIN_API BOOL WINAPI Polyline(HDC dc, const POINT *points, int count);
ZRWIN_API BOOL WINAPI PolyPolyline(HDC dc, const POINT *points, const DWORD *counts, DWORD polylines);
ZRWIN_API BOOL WINAPI Polygon(HDC dc, const POINT *points, int count);
ZRWIN_API BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polygons);
ZRWIN_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
ZRWIN_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
ZRWIN_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
ZRWIN_API BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
ZRWIN_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
ZRWIN_API BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                            int yEnd);
ZRWIN_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
ZRWIN_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
/* Rectangles exclude their right column and bottom row. */
ZRWIN_API int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
ZRWIN_API int WINAPI FrameRect(HDC dc, const RECT *rect, HBRUSH brush);
ZRWIN_API BOOL WINAPI InvertRect(HDC dc, const RECT *rect);

/* ---- Raster operations and blits ------------------------------------------------------------ */
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

/* Raster operations use bits 16 to 23 of the code: bit (P << 2 | S << 1 | D)
 * is the result for pattern P, source S and destination D. Between a
 * monochrome and a colour bitmap, 0 bits are the text colour and 1 bits
 * the background colour; colour to monochrome, the source DC's background
 * colour gives 1. */
ZRWIN_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
ZRWIN_API BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                             DWORD rop);
ZRWIN_API BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                                 int widthSource, int heightSource, DWORD rop);
/* Negative extents mirror; the result is the number of scan lines. */
ZRWIN_API int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int xSource, int ySource,
                                   int widthSource, int heightSource, LPCVOID bits, const BITMAPINFO *info, UINT usage,
                                   DWORD rop);
ZRWIN_API int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSource, int ySource,
                                       UINT startScan, UINT scanLines, LPCVOID bits, const BITMAPINFO *info,
                                       UINT usage);
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
/* Moves the pixels of `scroll` (all of the DC when NULL) inside `clip`;
 * `update` receives the uncovered rectangle. */
ZRWIN_API BOOL WINAPI ScrollDC(HDC dc, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN updateRegion,
                               LPRECT update);

/* ---- Palettes ------------------------------------------------------------------------------- */
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

ZRWIN_API HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
ZRWIN_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
/* On the palette display the selected palette's entries take the free
 * slots of the system palette; the result is the number of entries mapped. */
ZRWIN_API UINT WINAPI RealizePalette(HDC dc);
ZRWIN_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
ZRWIN_API UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries);
ZRWIN_API UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
ZRWIN_API COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color);
ZRWIN_API UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);

/* ---- Fonts ------------------------------------------------------------------------------------ */
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001

typedef struct tagLOGFONT {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT;

typedef struct tagENUMLOGFONT {
  LOGFONT elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
} ENUMLOGFONT, *LPENUMLOGFONT;

typedef struct tagTEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRIC, *LPTEXTMETRIC;

typedef struct tagNEWTEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRIC, *LPNEWTEXTMETRIC;

typedef struct tagPANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE;

/* The four name fields hold byte offsets from the start of the record to
 * the names, which follow it in the same buffer. */
typedef struct _OUTLINETEXTMETRIC {
  UINT otmSize;
  TEXTMETRIC otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  LPSTR otmpFamilyName;
  LPSTR otmpFaceName;
  LPSTR otmpStyleName;
  LPSTR otmpFullName;
} OUTLINETEXTMETRIC, *LPOUTLINETEXTMETRIC;

typedef struct _GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  short gmCellIncX;
  short gmCellIncY;
} GLYPHMETRICS, *LPGLYPHMETRICS;

typedef struct _FIXED {
  WORD fract;
  short value;
} FIXED;

typedef struct _MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2;

typedef struct tagPOINTFX {
  FIXED x;
  FIXED y;
} POINTFX;

typedef struct tagTTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
} TTPOLYCURVE;

typedef struct tagTTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
} TTPOLYGONHEADER;

#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_GLYPH_INDEX 0x0080

typedef struct tagABC {
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *LPABC;

/* The callback receives an ENUMLOGFONT and a NEWTEXTMETRIC for TrueType
 * faces, behind these pointer types. */
typedef int(CALLBACK *FONTENUMPROC)(const LOGFONT *, const TEXTMETRIC *, DWORD, LPARAM);
/* family NULL: once per family; else once per style of that family. */
ZRWIN_API int WINAPI EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
ZRWIN_API int WINAPI EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
/* The stand-in's own: font files the enumeration passed over, none of
 * whose faces it lists, and why in a few English words (the file is empty,
 * not a font, truncated or damaged; it has no TrueType outlines, ...), by
 * index from 0; FALSE past the last. Each text is cut to its buffer. */
ZRWIN_API BOOL ZrFontFilePassedOver(int index, char *file, int fileSize, char *why, int whySize);

/* lfHeight > 0 is the cell height, < 0 the em height, 0 a default size. */
ZRWIN_API HFONT WINAPI CreateFontIndirect(const LOGFONT *font);
ZRWIN_API HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
ZRWIN_API BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
/* size 0 or buffer NULL: the size the record and names need. */
ZRWIN_API UINT WINAPI GetOutlineTextMetrics(HDC dc, UINT size, LPOUTLINETEXTMETRIC metrics);
ZRWIN_API DWORD WINAPI GetGlyphOutline(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics, DWORD size,
                                       LPVOID buffer, const MAT2 *matrix);
ZRWIN_API int WINAPI GetTextFace(HDC dc, int size, LPSTR face);
ZRWIN_API BOOL WINAPI GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths);
ZRWIN_API BOOL WINAPI GetCharABCWidths(HDC dc, UINT first, UINT last, LPABC widths);
ZRWIN_API BOOL WINAPI GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size);
ZRWIN_API BOOL WINAPI GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
ZRWIN_API int WINAPI SetTextCharacterExtra(HDC dc, int extra);
ZRWIN_API int WINAPI GetTextCharacterExtra(HDC dc);

/* ---- Text ---------------------------------------------------------------------------------------- */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

ZRWIN_API UINT WINAPI SetTextAlign(HDC dc, UINT align);
ZRWIN_API UINT WINAPI GetTextAlign(HDC dc);
ZRWIN_API BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count);
/* `dx`, when given, holds the advance of each character. */
ZRWIN_API BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count,
                                 const INT *dx);

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

/* The height of the text drawn (or, with DT_CALCRECT, measured into rect). */
ZRWIN_API int WINAPI DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

/* ---- Metafiles -------------------------------------------------------------------------------------- */
typedef struct tagMETAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

/* file NULL: a memory metafile. */
ZRWIN_API HDC WINAPI CreateMetaFile(LPCSTR file);
ZRWIN_API HMETAFILE WINAPI CloseMetaFile(HDC dc);
ZRWIN_API BOOL WINAPI DeleteMetaFile(HMETAFILE metafile);
ZRWIN_API HMETAFILE WINAPI GetMetaFile(LPCSTR file);
/* file NULL: a copy in memory. */
ZRWIN_API HMETAFILE WINAPI CopyMetaFile(HMETAFILE metafile, LPCSTR file);
ZRWIN_API BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile);
/* The bytes of the metafile; buffer NULL: their number. */
ZRWIN_API UINT WINAPI GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
ZRWIN_API HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *bits);
/* The bytes in a new global block; the metafile handle is gone after it. */
ZRWIN_API HGLOBAL WINAPI GetMetaFileBits(HMETAFILE metafile);
/* Takes over the global block (freed with the metafile). */
ZRWIN_API HMETAFILE WINAPI SetMetaFileBits(HGLOBAL bits);

/* ---- Printing ------------------------------------------------------------------------------------------ */
typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFO, *LPDOCINFO;

#define SP_ERROR (-1)

ZRWIN_API int WINAPI StartDoc(HDC dc, const DOCINFO *info);
ZRWIN_API int WINAPI StartPage(HDC dc);
ZRWIN_API int WINAPI EndPage(HDC dc);
ZRWIN_API int WINAPI EndDoc(HDC dc);
ZRWIN_API int WINAPI AbortDoc(HDC dc);

ZRWIN_API BOOL WINAPI GdiFlush(void);

ZRWIN_END

#endif
