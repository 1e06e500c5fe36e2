// The raster bitmap processor's export record and what its files share.
//
// The processor draws nothing itself: its export creator loads the native
// processor, makes a memory bitmap through it and hands the imaging system
// the native bitmap device context with the native table, whose close slot
// is replaced by CloseBitmapExport. That close saves the bitmap through the
// raster image library in the format of the export's format key.
#pragma once

#include "bilload/bilload.h"
#include "frame/frame.h"
#include "ima.h"
#include "zro.h"
#include "zroframe.h"
#include "zroslots.h"

// The source module named in reports.
constexpr const char *kBitModule = "zrobit";

// Strings of the library.
enum : UINT {
  kBitInternalNameId = 1004,
};

// Items of "BITOPTIONSDLG".
enum : int {
  kBitWidthEdit = 101,
  kBitHeightEdit = 102,
  kBitDefaultButton = 200,
};

// The largest side of a bitmap the options dialog takes.
constexpr LONG kBitMaxSide = 32767;

// One open export, from slot 8 to CloseBitmapExport.
struct BitmapExport {
  ODC head;  // kind 6; its key is the processor's own, never handed to the imaging system
  DWORD optionFlags;
  HODC screenOdc;  // the native screen device context, during creation only
  HODC bitmapOdc;  // the native bitmap device context the imaging system draws into
  HDC dc;          // its device context
  HBITMAP bitmap;
  HGDIOBJ previousBitmap;
  HMODULE nativeModule;
  void *nativeInstance;
  ZRO_TABLE native;  // the native processor's table
  LONG width;
  LONG height;
  HPALETTE palette;  // palette displays only
  ZRODeleteODCProc nativeClose;
  ImageLibTable lib;
  BitmapExport *next;  // the list of open exports, newest first
};

// ---- export.cpp ----
// The record whose native bitmap device context is `odc`, taken out of the
// list; null when there is none.
BitmapExport *TakeExport(HODC odc);
// Binds the native processor: its table into `copy` (slot 10 replaced), a
// native caller instance, its screen device context and a bitmap device
// context made from it. 1 or 0 (everything undone).
int BindNativeOP(BitmapExport *record, CallerInstance *instance, LPCSTR file, ExportParams *request,
                 const IMA_TABLE *ima, ZRO_TABLE *copy);
// Gives back the native caller instance and library.
void ReleaseNative(BitmapExport *record);
// The record freed (its key dead).
void FreeExport(BitmapExport *record);
// At unload: the exports the host never closed, with their bitmaps.
void FreeOpenExports();
// The screen's size, and whether it is a palette display.
void ScreenSize(LONG *width, LONG *height);
bool PaletteScreen();
// The 236-entry palette of palette displays; null when it cannot be made.
HPALETTE MakeExportPalette();

// ---- save.cpp ----
LONG_PTR WINAPI CloseBitmapExport(HODC odc);
// Saves the bitmap through the image library: 1 or 0 (reported, or
// cancelled with the record's cancelled flag set).
int SaveBitmapFile(BitmapExport *record);
// The image library's type code of an export format key (any letter case);
// 1 (BMP) for any other key.
int TypeOfFormatKey(const char *key);
// The colour reduction before saving a type from `bits` per pixel: the
// image-library operation, or null when the image is saved as it is.
ImgImageProc ReductionFor(const ImageLibTable &lib, int type, int bits);

// ---- optionsdlg.cpp ----
INT_PTR CALLBACK BitOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A side typed into the dialog: 1 to kBitMaxSide, digits only.
bool ParseSide(const char *text, LONG *side);
