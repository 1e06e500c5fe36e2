/* The output-processor interface: the entry table of an output processor
 * (ZRO_TABLE), the device-context head every processor's record starts
 * with (ODC), the export request (ExportParams), the processor descriptor
 * (OpDescriptor), the bitmap descriptor, and the constants of the slots.
 *
 * A processor turns the imaging system's device-level drawing operations
 * into output: the native GDI processor into the platform's device
 * contexts and metafile export files, the DXF and CGM processors into
 * drawing files, the raster bitmap processor into raster files through the
 * native one. The imaging system is the only caller of the table. It binds
 * ZRO_INFO, keeps one copy of the table per loaded processor and a private
 * copy in every imaging device context (ZDC), which a processor's creator
 * may rewrite (the raster bitmap processor does).
 *
 * Coordinates are 32-bit device coordinates of the target: device pixels
 * for windows, printers and bitmaps, a grid of ExportParams.resolution
 * units per inch for export files. Colours are 0x00BBGGRR; bit 31 asks a
 * palette display for the colour relative to its palette.
 *
 * Device-context handles. A creating slot answers an HODC: an opaque,
 * pointer-sized key that is never reused, not an address. The processor
 * finds its record through its frame's list of live device contexts; a
 * stale or foreign key is refused with the slot's failure value and a
 * report (13604). The same key is handed to the hooks of ExportParams and
 * written back at ExportParams.odc. */
#ifndef ZR_ZRO_H
#define ZR_ZRO_H

#include <stddef.h>
#include <stdio.h>

#include "win/gdi.h"
#include "win/types.h"
#include "zrmodule.h"
#include "zrtype.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IMA_TABLE IMA_TABLE; /* ima.h */
typedef struct ZRO_TABLE ZRO_TABLE;

/* An output device context, as the callers of a processor hold it. */
ZR_DECLARE_HANDLE(HODC);

/* ---- Kind words and versions of the processors --------------------------- */
#define ZRO_KIND_NATIVE 0x0001 /* the native processor; the only bit read */
#define ZRO_KIND_GDI 0x007F    /* native, device-context kinds 1 to 6 */
#define ZRO_KIND_FILE 0x0040   /* export files only: DXF, CGM, raster bitmap */

/* ---- OdcKind: what a device context draws into --------------------------- */
typedef DWORD OdcKind;
#define ODC_WINDOW 1   /* a window's device context (slot 3) */
#define ODC_PAINT 2    /* a window being painted (slot 4) */
#define ODC_METAFILE 3 /* a memory metafile (slot 5) */
#define ODC_PRINTER 4  /* a printer (slot 6) */
#define ODC_BITMAP 5   /* a memory bitmap compatible with another ODC (slot 7) */
#define ODC_EXPORT 6   /* an export file (slot 8) */

/* ---- Export flags (ExportParams.flags) ------------------------------------- */
#define ZROX_WAITCURSOR 0x01   /* the wait cursor during the export */
#define ZROX_STATUS 0x02       /* the modeless status dialog with Cancel */
#define ZROX_DISABLEOWNER 0x04 /* the owner window disabled until the file is closed */
#define ZROX_PUMP 0x08         /* all queued window messages dispatched during writing */
#define ZROX_OPTIONS 0x10      /* the processor's options dialog first */

/* ---- Colour values ---------------------------------------------------------- */
#define ZRO_COLOR_PALETTE 0x80000000u    /* palette-relative on a palette display */
#define ZRO_COLOR_RGBMASK 0x00FFFFFFu    /* 0x00BBGGRR */
#define ZRO_COLOR_SYSPALETTE 0x02000000u /* the system's palette-relative bit */

/* ---- Line styles (slots 28, 29) ------------------------------------------------ */
#define ZROLS_SOLID 0
#define ZROLS_DASH 1
#define ZROLS_DOT 2
#define ZROLS_DASHDOT 3
#define ZROLS_DASHDOTDOT 4
#define ZROLS_NONE 5    /* nothing drawn for lines and outlines */
#define ZROLS_USER 1000 /* 1000 + n: user line style n of the imaging system */

/* ---- Fill styles (slots 38, 39) ------------------------------------------------- */
#define ZROFS_HOLLOW 0
#define ZROFS_SOLID 1
#define ZROFS_HORIZONTAL 2 /* 2 to 7: the platform's hatch styles 0 to 5 */
#define ZROFS_VERTICAL 3
#define ZROFS_FDIAGONAL 4
#define ZROFS_BDIAGONAL 5
#define ZROFS_CROSS 6
#define ZROFS_DIAGCROSS 7
#define ZROFS_PATTERN 8 /* the pattern of slot 40 */

/* ---- Capability indexes (slot 13) ------------------------------------------------
 * Any platform device-capability index, and two of the interface's own. */
#define ZROCAP_TECHNOLOGY 2
#define ZROCAP_HORZSIZE 4 /* millimetres */
#define ZROCAP_VERTSIZE 6
#define ZROCAP_HORZRES 8 /* pixels */
#define ZROCAP_VERTRES 10
#define ZROCAP_BITSPIXEL 12
#define ZROCAP_ASPECTX 40
#define ZROCAP_ASPECTY 42
#define ZROCAP_ASPECTXY 44
#define ZROCAP_LOGPIXELSX 88
#define ZROCAP_LOGPIXELSY 90
#define ZROCAP_USERSTYLES 10000   /* the processor draws user line styles itself */
#define ZROCAP_TEXTENTITIES 10001 /* the processor takes text entities through slot 54 */

/* ---- Bitmap descriptor flags and colour usage (slot 56) --------------------------- */
#define ZROBD_DITHER 0x0001 /* dither 8-bit true-colour bitmaps on palette displays */
#define ZROBD_RGBCOLORS 0   /* the colour table holds true colours */
#define ZROBD_PALCOLORS 1   /* the colour table holds 16-bit palette indexes */

/* Raster operation the imaging system passes to slot 52 for glyph bitmaps:
 * destination = (destination AND NOT source) OR (pattern AND source). */
#define ZRO_GLYPHROP 0x00E20746u

/* ---- Message ids ---------------------------------------------------------------- */
#define ZROE_RESOURCE 13600      /* "Can't load Output Processor resource" */
#define ZROE_LOCALMEMORY 13602   /* "Out of local memory" */
#define ZROE_GLOBALMEMORY 13603  /* "Out of global memory" */
#define ZROE_INCONSISTENCY 13604 /* "Internal inconsistency in Output Processor" */
#define ZROE_BADINSTANCE 13605   /* "Invalid Output Processor caller instance handle" */
#define ZROE_CONVERSION 13608    /* "Coordinate conversion error" */
#define ZROE_CREATEODC 13609     /* "Could not create the Output Device Context" */
#define ZROE_FILLTYPE 13610      /* "Unknown fill pattern type" */
#define ZROE_NOPUSHED 13611      /* "No pushed ODC to pop" */
#define ZROE_OPEN 13612          /* "Error opening the export file" */
#define ZROE_WRITE 13613         /* "Error while writing to export file" */
#define ZROE_NOWINDOWODC 13614   /* refusals of the file processors, slots 3 to 7 */
#define ZROE_NOPAINTODC 13615
#define ZROE_NOMETAFILEODC 13616
#define ZROE_NOPRINTERODC 13617
#define ZROE_NOBITMAPODC 13618
#define ZROE_NOGETDC 13619      /* slot 9 */
#define ZROE_NOCAPS 13620       /* "Output Processor doesn't support ZROGetOutputCaps" */
#define ZROE_NOVIEWPORT 13621   /* slots 18, 19 */
#define ZROE_NOLOGTODEV 13622   /* slot 20 */
#define ZROE_NODEVTOLOG 13623   /* slot 21 */
#define ZROE_STATUSDIALOG 13624 /* "Can't show export status dialog" */
/* The GDI processor's own. */
#define ZROE_PENSYNC 11000       /* "Pen out of sync" */
#define ZROE_BRUSHSYNC 11001     /* "Brush out of sync" */
#define ZROE_CREATEPEN 11002     /* "Can't create pen" */
#define ZROE_CREATEBRUSH 11003   /* "Can't create brush" */
#define ZROE_MONOBRUSH 11004     /* "Device can't support non-monochrome bitmap brush" */
#define ZROE_CLOSEMETAFILE 11005 /* "Problem closing metafile" */

/* ---- OpDescriptor (552 bytes, no pointers): one entry of the host's list of
 * output processors, as the imaging system's ImaGetOPInfo answers it. */
typedef struct OpDescriptor {
  char displayName[40];  /* the key in the host's profile section "Output Processors" */
  char libraryFile[256]; /* the processor's library file name */
  char formatKey[256];   /* default extension of its export files; "???" when none */
} OpDescriptor;

/* ---- Hooks of an export ------------------------------------------------------------ */
/* Called as each processor dialog initialises; 0 makes the dialog answer its
 * initialisation with FALSE. */
typedef int(WINAPI *ZRODialogHookProc)(HWND dialog, HODC odc);
/* Called with (odc, 1) each time the user cancels the export. */
typedef int(WINAPI *ZROCancelHookProc)(HODC odc, int cancelled);
/* The device context's cancelled flag: 1 once the user cancelled. */
typedef int(WINAPI *ZROGetCancelStateProc)(HODC odc);

typedef struct ZroRectF {
  float left, top, right, bottom;
} ZroRectF;

/* ---- ExportParams: the export request, owned by the host, which keeps it
 * alive while the export ZDC exists. Field order is the interface's; the
 * handle and pointer fields are pointer-sized. */
typedef struct ExportParams {
  HWND owner;                           /* disabled during the export with ZROX_DISABLEOWNER */
  DWORD flags;                          /* ZROX_* */
  float scale;                          /* page units to inches */
  float originX;                        /* page origin in device units */
  float originY;                        /* page y grows upward, device y downward */
  LONG resolution;                      /* device units per inch of the export grid */
  RECT bounds;                          /* device units: the extent of a metafile export */
  RECT page;                            /* device units: the drawing area of a DXF or CGM export */
  ZroRectF target;                      /* the receiving program's units: the default DXF rectangle */
  const char *options;                  /* the options string, or null */
  ZRODialogHookProc dialogHook;         /* or null */
  ZROCancelHookProc cancelHook;         /* or null */
  ZROGetCancelStateProc getCancelState; /* written by the processor's slot 8 (not the raster one) */
  HODC odc;                             /* written by the processor's slot 8 (not the raster one) */
  OpDescriptor descriptor;              /* of the chosen processor */
  void *zdc;                            /* the export ZDC, written by the imaging system before slot 8 */
} ExportParams;

/* ---- BitmapDescriptor: a bitmap drawn by slot 56. `size` is
 * sizeof(BitmapDescriptor); any other value is refused. */
typedef struct BitmapDescriptor {
  DWORD size;
  LONG sourceX; /* source rectangle in bitmap pixels, y in the bitmap's own row order */
  LONG sourceY;
  LONG sourceWidth;
  LONG sourceHeight;
  DWORD flags;     /* ZROBD_DITHER */
  DWORD usage;     /* ZROBD_RGBCOLORS or ZROBD_PALCOLORS */
  DWORD rop;       /* raster operation */
  const void *dib; /* packed device-independent bitmap: header, colour table, bits */
} BitmapDescriptor;

/* ---- ODC: the head that every processor's device-context record starts
 * with, written by the output-processor frame. */
#define ODC_FILENAME_MAX 255 /* characters of an export file name; longer names are refused */
typedef struct ODC {
  void *instance;      /* the caller instance that created it */
  DWORD exportFlags;   /* ZROX_*; 0 for the device kinds */
  HCURSOR savedCursor; /* the cursor before the wait cursor, or null */
  HWND statusWindow;   /* the status dialog, or null */
  LONG cancelled;      /* 1 once the user pressed a button of the status dialog */
  HWND owner;          /* from ExportParams */
  FILE *textStream;    /* the text stream of the export file, or null */
  int fileHandle;      /* -1 while no file is open */
  char fileName[ODC_FILENAME_MAX + 1];
  DWORD lastTick;     /* tick count of the last gauge step */
  LONG gaugePosition; /* 0 to 100 */
  OpDescriptor descriptor;
  const char *options; /* the caller's options string, not copied, or null */
  ZRODialogHookProc dialogHook;
  ZROCancelHookProc cancelHook;
  char optionBuffer[80];
  OdcKind kind;
  HODC handle; /* this record's key in the frame's list */
} ODC;

/* ---- The entry table (64 slots) -------------------------------------------------
 * A null slot is an operation the processor does not offer; a caller tests
 * each slot before calling it. Slots that take an HODC answer 1 (or the
 * value asked for) on success and 0 after a report on failure. */
typedef HODC(WINAPI *ZROCreateWindowODCProc)(void *instance, HWND window, const IMA_TABLE *ima, ZRO_TABLE *copy);
typedef HODC(WINAPI *ZROCreateMetafileODCProc)(void *instance, const IMA_TABLE *ima, ZRO_TABLE *copy);
typedef HODC(WINAPI *ZROCreatePrinterODCProc)(void *instance, LPCSTR driver, LPCSTR device, LPCSTR port,
                                              const DEVMODE *settings, const IMA_TABLE *ima, ZRO_TABLE *copy);
typedef HODC(WINAPI *ZROCreateBitmapODCProc)(void *instance, HODC compatible, const IMA_TABLE *ima, ZRO_TABLE *copy);
typedef HODC(WINAPI *ZROCreateExportODCProc)(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima,
                                             ZRO_TABLE *copy);
typedef HDC(WINAPI *ZROGetDCProc)(HODC odc);
/* 1 or 0; for a metafile ODC the HMETAFILE, which the caller owns. */
typedef LONG_PTR(WINAPI *ZRODeleteODCProc)(HODC odc);
typedef int(WINAPI *ZROOdcProc)(HODC odc); /* push, pop */
typedef LONG(WINAPI *ZROGetOutputCapsProc)(HODC odc, int index);
typedef int(WINAPI *ZROSetIntProc)(HODC odc, int value);
typedef int(WINAPI *ZROGetIntProc)(HODC odc);
typedef int(WINAPI *ZROSetColorProc)(HODC odc, COLORREF color);
typedef COLORREF(WINAPI *ZROGetColorProc)(HODC odc);
typedef int(WINAPI *ZROSetOriginExtentProc)(HODC odc, const POINT *origin, const SIZE *extent);
typedef int(WINAPI *ZROGetOriginExtentProc)(HODC odc, POINT *origin, SIZE *extent);
typedef int(WINAPI *ZROConvertProc)(HODC odc, const POINT *source, POINT *destination, int count);
typedef int(WINAPI *ZROSetFillPatternProc)(HODC odc, const void *dib, DWORD length);
typedef DWORD(WINAPI *ZROGetFillPatternProc)(HODC odc, void *buffer);
typedef int(WINAPI *ZROSetPointProc)(HODC odc, const POINT *point);
typedef int(WINAPI *ZROGetPointProc)(HODC odc, POINT *point);
typedef int(WINAPI *ZROPointsProc)(HODC odc, const POINT *points, int count);
typedef int(WINAPI *ZROPolyPolygonProc)(HODC odc, const POINT *points, const INT *counts, int rings);
typedef int(WINAPI *ZRORectProc)(HODC odc, const RECT *rect);
typedef int(WINAPI *ZRORoundRectProc)(HODC odc, const RECT *rect, const POINT *radii);
typedef int(WINAPI *ZRODrawDIBProc)(HODC odc, int x, int y, int sourceX, int sourceY, const void *bits,
                                    const BITMAPINFO *info, DWORD rop);
/* (x, y): the top-left of the first character's cell for slot 53, whose
 * last advance is 0; the start of the baseline for slot 54, whose advances
 * add up to the whole text. Height and width in device units, escapement
 * in tenths of a degree counter-clockwise. */
typedef int(WINAPI *ZROTextProc)(HODC odc, int x, int y, const INT *advanceX, const INT *advanceY, const char *text,
                                 int count, const TypefaceRecord *face, int height, int width, int escapement,
                                 COLORREF color);
typedef int(WINAPI *ZROPieProc)(HODC odc, const RECT *rect, const POINT *start, const POINT *end);
typedef int(WINAPI *ZROStretchDIBProc)(HODC odc, const RECT *destination, const BitmapDescriptor *bitmap);

struct ZRO_TABLE {
  CreateInstanceProc createInstance;          /* 0 ZROCreateInstance */
  DestroyInstanceProc destroyInstance;        /* 1 ZRODestroyInstance */
  InfoExportProc info;                        /* 2 ZRO_INFO */
  ZROCreateWindowODCProc createWindowODC;     /* 3 ZROCreateWindowODC: null window = the screen */
  ZROCreateWindowODCProc createBeginPaintODC; /* 4 ZROCreateBeginPaintODC */
  ZROCreateMetafileODCProc createMetafileODC; /* 5 ZROCreateMetafileODC */
  ZROCreatePrinterODCProc createPrinterODC;   /* 6 ZROCreatePrinterODC */
  ZROCreateBitmapODCProc createBitmapODC;     /* 7 ZROCreateBitmapODC */
  ZROCreateExportODCProc createExportODC;     /* 8 ZROCreateExportODC */
  ZROGetDCProc getDC;                         /* 9 ZROGetDC */
  ZRODeleteODCProc deleteODC;                 /* 10 ZRODeleteODC */
  ZROOdcProc pushODC;                         /* 11 ZROPushODC */
  ZROOdcProc popODC;                          /* 12 ZROPopODC */
  ZROGetOutputCapsProc getOutputCaps;         /* 13 ZROGetOutputCaps */
  ZROSetIntProc setMapMode;                   /* 14 ZROSetMapMode */
  ZROGetIntProc getMapMode;                   /* 15 ZROGetMapMode */
  ZROSetOriginExtentProc setWindow;           /* 16 ZROSetWindow */
  ZROGetOriginExtentProc getWindow;           /* 17 ZROGetWindow */
  ZROSetOriginExtentProc setViewport;         /* 18 ZROSetViewport */
  ZROGetOriginExtentProc getViewport;         /* 19 ZROGetViewport */
  ZROConvertProc logToDev;                    /* 20 ZROLogToDev */
  ZROConvertProc devToLog;                    /* 21 ZRODevToLog */
  ZROSetColorProc setPenColor;                /* 22 ZROSetPenColor */
  ZROGetColorProc getPenColor;                /* 23 ZROGetPenColor */
  ZROSetColorProc setPenBkColor;              /* 24 ZROSetPenBkColor */
  ZROGetColorProc getPenBkColor;              /* 25 ZROGetPenBkColor */
  ZROSetIntProc setPenBkMode;                 /* 26 ZROSetPenBkMode: 1 transparent, 2 opaque */
  ZROGetIntProc getPenBkMode;                 /* 27 ZROGetPenBkMode */
  ZROSetIntProc setPenStyle;                  /* 28 ZROSetPenStyle: ZROLS_* */
  ZROGetIntProc getPenStyle;                  /* 29 ZROGetPenStyle */
  ZROSetIntProc setPenWidth;                  /* 30 ZROSetPenWidth: device units, 0 thinnest */
  ZROGetIntProc getPenWidth;                  /* 31 ZROGetPenWidth */
  ZROSetColorProc setBrushColor;              /* 32 ZROSetBrushColor */
  ZROGetColorProc getBrushColor;              /* 33 ZROGetBrushColor */
  ZROSetColorProc setBrushBkColor;            /* 34 ZROSetBrushBkColor */
  ZROGetColorProc getBrushBkColor;            /* 35 ZROGetBrushBkColor */
  ZROSetIntProc setBrushBkMode;               /* 36 ZROSetBrushBkMode */
  ZROGetIntProc getBrushBkMode;               /* 37 ZROGetBrushBkMode */
  ZROSetIntProc setBrushStyle;                /* 38 ZROSetBrushStyle: ZROFS_* */
  ZROGetIntProc getBrushStyle;                /* 39 ZROGetBrushStyle */
  ZROSetFillPatternProc setFillPattern;       /* 40 ZROSetFillPattern: packed DIB, copied */
  ZROGetFillPatternProc getFillPattern;       /* 41 ZROGetFillPattern: length; copies when given a buffer */
  ZROSetPointProc setBrushOrigin;             /* 42 ZROSetBrushOrigin */
  ZROGetPointProc getBrushOrigin;             /* 43 ZROGetBrushOrigin */
  ZROPointsProc polyline;                     /* 44 ZROPolyline */
  void *unused45;                             /* 45 null */
  ZROPointsProc polygon;                      /* 46 ZROPolygon */
  void *unused47;                             /* 47 null */
  ZROPolyPolygonProc polyPolygon;             /* 48 ZROPolyPolygon */
  ZRORectProc rectangle;                      /* 49 ZRORectangle */
  ZRORectProc ellipse;                        /* 50 ZROEllipse */
  ZRORoundRectProc roundRect;                 /* 51 ZRORoundRect: the corner radii */
  ZRODrawDIBProc drawDIB;                     /* 52 ZRODrawDIB */
  ZROTextProc textOut;                        /* 53 ZROTextOut: device-font text */
  ZROTextProc exportText;                     /* 54 ZROExportText: a text entity of the file */
  ZROPieProc pie;                             /* 55 ZROPie */
  ZROStretchDIBProc stretchDIB;               /* 56 ZROStretchDIB */
  void *unused57[7];                          /* 57-63 null */
};

#ifdef __cplusplus
}

static_assert(sizeof(ZRO_TABLE) == ZRO_SLOTS * sizeof(void *), "one pointer a slot");
static_assert(
    offsetof(ZRO_TABLE, createWindowODC) == 3 * sizeof(void *) &&
    offsetof(ZRO_TABLE, deleteODC) == 10 * sizeof(void *) && offsetof(ZRO_TABLE, setPenColor) == 22 * sizeof(void *) &&
    offsetof(ZRO_TABLE, setFillPattern) == 40 * sizeof(void *) &&
    offsetof(ZRO_TABLE, polyline) == 44 * sizeof(void *) && offsetof(ZRO_TABLE, polygon) == 46 * sizeof(void *) &&
    offsetof(ZRO_TABLE, polyPolygon) == 48 * sizeof(void *) && offsetof(ZRO_TABLE, drawDIB) == 52 * sizeof(void *) &&
    offsetof(ZRO_TABLE, textOut) == 53 * sizeof(void *) && offsetof(ZRO_TABLE, stretchDIB) == 56 * sizeof(void *));
static_assert(sizeof(OpDescriptor) == 552, "OpDescriptor is 552 bytes");
static_assert(offsetof(OpDescriptor, libraryFile) == 40 && offsetof(OpDescriptor, formatKey) == 296);
static_assert(offsetof(ExportParams, flags) == sizeof(void *) &&
              offsetof(ExportParams, resolution) < offsetof(ExportParams, bounds) &&
              offsetof(ExportParams, page) == offsetof(ExportParams, bounds) + 16 &&
              offsetof(ExportParams, target) == offsetof(ExportParams, page) + 16 &&
              offsetof(ExportParams, options) % sizeof(void *) == 0 &&
              offsetof(ExportParams, getCancelState) == offsetof(ExportParams, options) + 3 * sizeof(void *) &&
              offsetof(ExportParams, odc) == offsetof(ExportParams, options) + 4 * sizeof(void *) &&
              offsetof(ExportParams, descriptor) == offsetof(ExportParams, options) + 5 * sizeof(void *) &&
              offsetof(ExportParams, zdc) == offsetof(ExportParams, descriptor) + 552);
static_assert(sizeof(BitmapDescriptor) == 32 + sizeof(void *) && offsetof(BitmapDescriptor, dib) == 32);
static_assert(offsetof(ODC, fileName) > offsetof(ODC, fileHandle) && offsetof(ODC, kind) > offsetof(ODC, optionBuffer));
#endif

#endif
