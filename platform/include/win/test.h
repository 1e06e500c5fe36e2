/* Controls of the platform stand-in for tests and for the trying host.
 *
 * They set what a real machine would decide (the Windows directory, the
 * system version, the clock) and let a test fail chosen calls, script the
 * user and read back what would have been shown. */
#ifndef ZR_WIN_TEST_H
#define ZR_WIN_TEST_H

#include "win/types.h"
#include "win/gdi.h"
#include "win/kernel.h"

ZRWIN_BEGIN

/* Back to the state of a fresh process, but for loaded modules, registered
 * classes and the library path: controls, scripts and records are cleared,
 * the Windows directory is the start-up one again, the clock reads 0 and
 * advances by 1 ms a read, the version is 4.0. */
ZRWIN_API void ZrTestReset(void);

/* The Windows directory, where WIN.INI and profile files named without a
 * folder live. At start-up the environment variable ZRWIN_WINDIR, else
 * $XDG_CONFIG_HOME/zarnow/windows (or ~/.config/zarnow/windows); created on
 * first use. NULL goes back to that. */
ZRWIN_API void ZrTestSetWindowsDirectory(const char *path);
/* Folders searched, after the system directory, for a module or companion
 * file named without a folder; separated by ':'. Only absolute folders
 * count: a relative one would be the current directory's. NULL clears
 * them. The environment variable ZRWIN_PATH sets them at start-up. */
ZRWIN_API void ZrTestSetLibraryPath(const char *path);
ZRWIN_API void ZrTestSetVersion(BYTE major, BYTE minor);
ZRWIN_API void ZrTestSetProcessId(DWORD id);

/* The virtual clock. By default it advances by 1 ms on every read, so a
 * busy wait always ends; a frozen clock moves only when stepped. */
ZRWIN_API void ZrTestSetClockAutoAdvance(DWORD millisecondsPerRead);
ZRWIN_API void ZrTestAdvanceClock(DWORD milliseconds);
ZRWIN_API void ZrTestSetClock(DWORD milliseconds);
/* Fixes what GetLocalTime answers; NULL (and a reset) gives the machine's
 * local time again. */
ZRWIN_API void ZrTestSetLocalTime(const SYSTEMTIME *time);

/* Failure injection: the next `count` calls of the kind fail, after `skip`
 * calls that succeed. */
#define ZRTEST_FAIL_HEAP 1   /* HeapAlloc, HeapReAlloc */
#define ZRTEST_FAIL_GLOBAL 2 /* GlobalAlloc, GlobalReAlloc */
#define ZRTEST_FAIL_LOCAL 3  /* LocalAlloc, LocalReAlloc */
#define ZRTEST_FAIL_OPEN 4   /* _lopen, _lcreat, zr_fopen, the opens of profile and metafile files, ZrSafeFileCreate */
/* Reads of files fail as a failing disk's do (EIO): each _lread call, each
 * read of a profile or metafile file (4,096 bytes a read), and each read
 * of a stream that zr_fopen opened for reading while this seam was set. */
#define ZRTEST_FAIL_READ 5
/* Writes of files fail as on a full disk (ENOSPC): each _lwrite call, each
 * write of a safely written file (profiles, metafiles, ZrSafeFileWrite)
 * and its flush before the rename. */
#define ZRTEST_FAIL_WRITE 6
/* The close of a safely written file before its rename, and the rename
 * that puts it in place, fail as on a failing disk (EIO): the commit
 * fails and the old file stays. */
#define ZRTEST_FAIL_CLOSE 7
#define ZRTEST_FAIL_RENAME 8
ZRWIN_API void ZrTestFailCalls(int kind, int skip, int count);
/* How many calls of the kind have been made since the last reset. */
ZRWIN_API int ZrTestCallCount(int kind);
/* How many blocks of the kind (ZRTEST_FAIL_HEAP, ZRTEST_FAIL_GLOBAL or
 * ZRTEST_FAIL_LOCAL) are allocated and not freed, whoever allocated them;
 * -1 for any other kind. A reset leaves the count as it is. */
ZRWIN_API int ZrTestLiveBlocks(int kind);
/* How many changes this process holds for the profile named
 * (ZrProfileHoldWrites); 0 when it holds none. */
ZRWIN_API size_t ZrTestHeldProfileChanges(const char *fileName);

/* Hides string `id` of the module file named `moduleFile` (its file name as
 * LoadLibrary takes it: any letter case, ".DLL" or no extension for ".so";
 * NULL for every module), also while the module attaches. LoadString then
 * answers 0. ZrTestShowStrings undoes all. */
ZRWIN_API void ZrTestHideString(const char *moduleFile, UINT id);
ZRWIN_API void ZrTestShowStrings(void);

/* ---- User interface ------------------------------------------------------ */

/* Message boxes: answers are taken from the script in order; without one
 * the box takes its default button. */
typedef struct ZrMessageBoxRecord {
  HWND owner;
  char text[1024];
  char caption[256];
  UINT type;
  int answer;
} ZrMessageBoxRecord;
ZRWIN_API void ZrTestScriptMessageBox(int answer);
ZRWIN_API int ZrTestMessageBoxCount(void);
ZRWIN_API const ZrMessageBoxRecord *ZrTestMessageBox(int index);
ZRWIN_API int ZrTestBeepCount(void);
ZRWIN_API UINT ZrTestBeep(int index);

/* ==== GDI ================================================================
 * Failure injection for GDI calls (ZrTestFailCalls, ZrTestCallCount). */
#define ZRTEST_FAIL_GDI_CREATEFONT 101    /* CreateFontIndirect, CreateFont */
#define ZRTEST_FAIL_GDI_CREATEDC 102      /* CreateCompatibleDC, CreateDC, CreateIC */
#define ZRTEST_FAIL_GDI_SELECTFONT 103    /* SelectObject of a font */
#define ZRTEST_FAIL_GDI_SELECTBITMAP 104  /* SelectObject of a bitmap */
#define ZRTEST_FAIL_GDI_CREATEDIBITMAP 105 /* CreateDIBitmap, CreateCompatibleBitmap, CreateBitmap */
#define ZRTEST_FAIL_GDI_TEXTOUT 106       /* TextOut, ExtTextOut */
#define ZRTEST_FAIL_GDI_OUTLINEMETRICS 107 /* GetOutlineTextMetrics */
#define ZRTEST_FAIL_GDI_GLYPHOUTLINE 108  /* GetGlyphOutline */
#define ZRTEST_FAIL_GDI_CREATEPEN 109     /* CreatePen, CreatePenIndirect */
#define ZRTEST_FAIL_GDI_CREATEBRUSH 110   /* CreateSolidBrush, CreateHatchBrush, pattern brushes */
#define ZRTEST_FAIL_GDI_SAVEDC 111        /* SaveDC */
#define ZRTEST_FAIL_GDI_RESTOREDC 112     /* RestoreDC */

/* The one screen: what GetDeviceCaps of a display DC, GetSystemMetrics and
 * the desktop window report. Size in pixels, resolution (LOGPIXELSX and
 * Y), colour depth (1, 4, 8, 16, 24 or 32); a size, resolution or depth of
 * 0 (or out of range) keeps the current one. Depth 8 with palette set is
 * the palette display: 256 system colours, 20 reserved, RC_PALETTE; plain
 * RGB colours draw as the nearest of the 20, PALETTERGB and PALETTEINDEX
 * through the realised palette. The default is 1024 x 768 at 96 dpi,
 * 24 bits, no palette. */
ZRWIN_API void ZrTestSetScreen(int width, int height, int dpi, int bitsPerPixel, BOOL palette);

/* Printers that CreateDC finds by device name (any letter case). A raster
 * printer (technology DT_RASPRINTER) or, with plotter set, a plotter
 * (DT_PLOTTER, no raster capabilities). Pages are kept as bitmaps. */
ZRWIN_API void ZrTestAddPrinter(const char *name, int widthPixels, int heightPixels, int dpi, BOOL plotter);
ZRWIN_API void ZrTestRemovePrinters(void);
/* Pages ended with EndPage on the printer, oldest first; the bitmap is the
 * stand-in's and stays valid until the printers are removed. */
ZRWIN_API int ZrTestPrinterPageCount(const char *name);
ZRWIN_API HBITMAP ZrTestPrinterPage(const char *name, int index);

/* The fonts: only the font files in this folder (and below it) are seen,
 * in file-name order. NULL: the fonts fontconfig knows. */
ZRWIN_API void ZrTestSetFontDirectory(const char *path);
/* The last LOGFONT given to CreateFontIndirect; FALSE when none since the
 * last reset. */
ZRWIN_API BOOL ZrTestLastLogFont(LOGFONT *font);
/* How many glyphs TextOut and ExtTextOut have rendered since the reset. */
ZRWIN_API int ZrTestGlyphRenderCount(void);

/* The call trace: while on, every drawing, attribute and selection call on
 * a DC that is not a metafile DC is recorded with its integer arguments in
 * order (handles and rectangles' fields among them), its points (for
 * ExtTextOut the advances in x) and its text, cut to the fields' sizes.
 * A call made by another traced call is not recorded again. Turning the
 * trace on clears it. */
typedef struct ZrGdiCall {
  char name[24];
  HDC dc;
  int count; /* integer arguments after the DC */
  LONG_PTR args[12];
  int pointCount; /* all points given; at most 64 kept */
  POINT points[64];
  char text[64]; /* the text given, terminated */
} ZrGdiCall;
ZRWIN_API void ZrTestTraceGdi(BOOL on);
ZRWIN_API int ZrTestGdiCallCount(void);
ZRWIN_API const ZrGdiCall *ZrTestGdiCall(int index);

/* Pictures: a bitmap (or the surface of a DC) saved as PNG or as BMP.
 * FALSE on a bad handle or a failed write. */
ZRWIN_API BOOL ZrSaveBitmapPng(HBITMAP bitmap, const char *path);
ZRWIN_API BOOL ZrSaveBitmapBmp(HBITMAP bitmap, const char *path);
ZRWIN_API HBITMAP ZrDcBitmap(HDC dc);
/* Small polygons drawn again, as a text's glyphs are, take the pixels kept
 * from their last drawing when their fill and outline are of one colour
 * inside a rectangular clip (on by default, and after a reset). Off draws
 * every polygon from its points; either way empties what is kept. */
ZRWIN_API void ZrTestKeepPolygonPixels(BOOL on);
/* ==== end of GDI ========================================================== */
/* The scripted user of modal dialogs (DialogBox*, GetOpenFileName,
 * GetSaveFileName). ZrTestScriptDialog starts the script of a coming modal
 * dialog; the steps after it belong to that script. A dialog takes the
 * first script when that script names it (its template name, "#id" for a
 * numbered template, or its caption; NULL names any dialog), else it runs
 * without one. The steps run one at a time, each when the dialog's queue is
 * empty, acting as the user would: on the control with the id given (0: the
 * control with the focus), refused for a control that is missing, hidden or
 * disabled (recorded as a script error). When the steps are used up and the
 * queue is empty the dialog is cancelled (recorded as ended dry). */
ZRWIN_API void ZrTestScriptDialog(const char *name);
/* Focuses the edit (or combo box) control, selects its text and types `text` over it. */
ZRWIN_API void ZrTestScriptSetText(int id, const char *text);
/* Clicks a button (or a static control with SS_NOTIFY). */
ZRWIN_API void ZrTestScriptClick(int id);
/* Sets a check box or radio button to `state` by clicking it as needed. */
ZRWIN_API void ZrTestScriptCheck(int id, int state);
/* Selects item `index` of a list box or combo box, as a click on it. */
ZRWIN_API void ZrTestScriptSelect(int id, int index);
/* Double-clicks item `index` of a list box (or the list of a combo box). */
ZRWIN_API void ZrTestScriptDoubleClick(int id, int index);
/* Presses a key (a VK_ code) with the modifiers (MK_SHIFT, MK_CONTROL, and
 * 0x20 for Alt) on the control (0: the focus), through the queue. */
ZRWIN_API void ZrTestScriptKey(int id, UINT vk, UINT modifiers);
/* File dialogs: types `name` into the file name and presses OK. */
ZRWIN_API void ZrTestScriptChooseFile(const char *name);
/* Calls back with the dialog window (for a test to look at it). */
typedef void (*ZrScriptProc)(HWND dialog, void *data);
ZRWIN_API void ZrTestScriptCall(ZrScriptProc proc, void *data);
/* Drops every script not yet taken. */
ZRWIN_API void ZrTestScriptClear(void);

/* The same user actions at once, on a live window (for modeless dialogs and
 * other windows); FALSE when refused (recorded as a script error). Keys and
 * characters go through the queue: pump it to deliver them. */
ZRWIN_API BOOL ZrTestSetText(HWND control, const char *text);
ZRWIN_API BOOL ZrTestClick(HWND control);
ZRWIN_API BOOL ZrTestSelect(HWND control, int index, BOOL doubleClick);
ZRWIN_API BOOL ZrTestPostKey(HWND window, UINT vk, UINT modifiers);
ZRWIN_API BOOL ZrTestPostChars(HWND window, const char *text);
/* A mouse message at client coordinates; the capture window, when there is
 * one, gets it instead (in its own coordinates). */
ZRWIN_API BOOL ZrTestPostMouse(HWND window, UINT message, int x, int y, UINT keys);
/* Chooses the item `id` of the window's menu (or of its system menu for an
 * SC_ command): WM_INITMENU and WM_INITMENUPOPUP first, then WM_COMMAND or
 * WM_SYSCOMMAND, unless the item is disabled (FALSE). */
ZRWIN_API BOOL ZrTestChooseMenu(HWND window, UINT id);
/* The command that the next TrackPopupMenu chooses (0: none). */
ZRWIN_API void ZrTestScriptPopupMenu(UINT id);

/* Modal dialogs that ran, in the order they ended. */
typedef struct ZrDialogRecord {
  char name[64];     /* template name, "#id", or "" for a template given by address */
  char caption[256]; /* the caption when it ended */
  INT_PTR result;
  int scripted; /* a script was taken */
  int dry;      /* it was cancelled because its queue and script ran dry */
} ZrDialogRecord;
ZRWIN_API int ZrTestDialogCount(void);
ZRWIN_API const ZrDialogRecord *ZrTestDialog(int index);
ZRWIN_API int ZrTestScriptErrorCount(void);
ZRWIN_API const char *ZrTestScriptError(int index);
/* Scripted input that was refused because its window was disabled or hidden. */
ZRWIN_API int ZrTestRefusedInputCount(void);

/* Cursors set with SetCursor, in order; the name of a cursor handle
 * ("IDC_WAIT", a resource name or "#id"). */
ZRWIN_API int ZrTestCursorCount(void);
ZRWIN_API HCURSOR ZrTestCursor(int index);
ZRWIN_API const char *ZrTestCursorName(HCURSOR cursor);

/* WinHelp calls. */
typedef struct ZrHelpRecord {
  HWND window;
  char file[MAX_PATH];
  UINT command;
  ULONG_PTR data;
} ZrHelpRecord;
ZRWIN_API int ZrTestHelpCount(void);
ZRWIN_API const ZrHelpRecord *ZrTestHelp(int index);

/* How often BeginPaint ran for the window since it was made. */
ZRWIN_API int ZrTestPaintCount(HWND window);
/* A picture of a window: its backing bitmap (frame included) with those of
 * its visible descendants over it in z-order, each clipped to its parent's
 * client area; a bitmap the caller deletes, or NULL. Nothing is painted
 * first: pump the queue for that. ZrSaveBitmapPng saves it. */
ZRWIN_API HBITMAP ZrTestWindowPicture(HWND window);

ZRWIN_END

#endif
