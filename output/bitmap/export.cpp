// The export creator (slot 8): the record, its size and palette, the
// options dialog, the native processor bound into the imaging system's
// table copy, and the memory bitmap selected into the native bitmap device
// context.

#include <string.h>

#include "bitodc.h"
#include "findfile/findfile.h"
#include "rules.h"

namespace {

// Builds a record per export and returns the native bitmap device context as the export's handle.
// Size, palette, request and options are settled first; only then is the native library loaded and
// bound, and the bitmap made and selected. A failure on the way gives back what was made so far
// and returns null. A record joins this list only once its bitmap is ready, and the close takes it
// out again by the native handle.
BitmapExport *gExports = nullptr;  // the open exports, newest first

constexpr UINT kSectionId = 1000;  // the companion-file search's section and key
constexpr UINT kDirectoryKeyId = 1001;

// For a record not yet in the list. It frees only the palette and the record, so the native side
// must be released before. An id of 0 adds no report.
HODC Fail(BitmapExport *record, CallerInstance *caller, UINT id, int line) {
  if (record->palette) DeleteObject(record->palette);
  FreeExport(record);
  if (id) ReportToCaller(caller, kBitModule, line, id, nullptr, ZRMSG_FAILURE);
  return nullptr;
}

}  // namespace

void ScreenSize(LONG *width, LONG *height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

bool PaletteScreen() {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return false;
  // A palette of 256 entries with 20 reserved leaves 236, just enough for the export palette.
  bool palette = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) &&
                 GetDeviceCaps(dc, SIZEPALETTE) - GetDeviceCaps(dc, NUMRESERVED) >= gdirules::kPaletteSize;
  ReleaseDC(nullptr, dc);
  return palette;
}

HPALETTE MakeExportPalette() {
  constexpr int n = gdirules::kPaletteSize;
  // LOGPALETTE already holds one entry, so the block has room for one more than is used.
  auto *logical = static_cast<LOGPALETTE *>(LocalAlloc(LPTR, sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY)));
  if (logical == nullptr) return nullptr;
  logical->palVersion = 0x300;
  logical->palNumEntries = n;
  for (int i = 0; i < n; ++i) {
    COLORREF c = gdirules::PaletteColor(i);
    // PC_NOCOLLAPSE asks for a free system palette slot for the colour instead of a match with one
    // already there.
    logical->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), PC_NOCOLLAPSE};
  }
  HPALETTE palette = CreatePalette(logical);
  // CreatePalette has copied the entries. The palette itself belongs to the caller, who must
  // delete it.
  LocalFree(logical);
  return palette;
}

BitmapExport *TakeExport(HODC odc) {
  if (odc == nullptr) return nullptr;
  // Walking the links rather than the records lets the first record be unlinked like any other. A
  // second close of the same handle finds nothing.
  for (BitmapExport **p = &gExports; *p; p = &(*p)->next)
    if ((*p)->bitmapOdc == odc) {
      BitmapExport *record = *p;
      *p = record->next;
      record->next = nullptr;
      return record;
    }
  return nullptr;
}

void FreeExport(BitmapExport *record) {
  // A record that failed before it was registered has no handle to withdraw. Bitmap, palette and
  // native library are the caller's to release first.
  if (record->head.handle) UnregisterOdc(&record->head);
  record->head.kind = 0;
  LocalFree(record);
}

void ReleaseNative(BitmapExport *record) {
  // The instance goes before the library, because destroyInstance is code inside it. Both fields
  // are cleared, so a repeated call does nothing.
  if (record->nativeInstance && record->native.destroyInstance) record->native.destroyInstance(record->nativeInstance);
  record->nativeInstance = nullptr;
  if (record->nativeModule) FreeLibrary(record->nativeModule);
  record->nativeModule = nullptr;
}

void FreeOpenExports() {
  while (BitmapExport *record = gExports) {
    // The link is read before the record that holds it is freed.
    gExports = record->next;
    if (record->bitmap) DeleteObject(record->bitmap);
    if (record->palette) DeleteObject(record->palette);
    FreeExport(record);
  }
}

int BindNativeOP(BitmapExport *record, CallerInstance *instance, LPCSTR, ExportParams *, const IMA_TABLE *ima,
                 ZRO_TABLE *copy) {
  if (ima->getOPInfo == nullptr) return 0;
  OpInfo info;
  memset(&info, 0, sizeof info);
  info.module.versionAsked = ZRO_VERSION;
  if (ima->getOPInfo(0, &info) == 0) return 0;
  // Forces an end to the name, which the other side filled in, before it is searched for.
  info.descriptor.libraryFile[sizeof info.descriptor.libraryFile - 1] = '\0';
  char path[MAX_PATH];
  if (!FindSystemFile(Frame().module, info.descriptor.libraryFile, path, sizeof path, kSectionId, kDirectoryKeyId))
    return 0;
  record->nativeModule = LoadLibrary(path);
  if (record->nativeModule == nullptr) return 0;
  auto nativeInfo = reinterpret_cast<InfoExportProc>(GetProcAddress(record->nativeModule, "ZRO_INFO"));
  ModuleInfo mi;
  memset(&mi, 0, sizeof mi);
  mi.versionAsked = instance->callerVersion;
  ZRO_TABLE &t = record->native;
  if (nativeInfo == nullptr || nativeInfo(&mi, copy) == 0) {
    ReleaseNative(record);
    return 0;
  }
  // Kept before slot 10 is replaced below, so the record's table still has the native close. Taken
  // afterwards, nativeClose would be CloseBitmapExport itself.
  t = *copy;
  // What the export needs of the native processor.
  if (!t.createInstance || !t.destroyInstance || !t.createWindowODC || !t.createBitmapODC || !t.getDC || !t.deleteODC) {
    ReleaseNative(record);
    return 0;
  }
  record->nativeClose = t.deleteODC;
  copy->deleteODC = CloseBitmapExport;
  CallerInfo ci = {instance->callerVersion, instance->callerValue, instance->appName,
                   instance->profilePath,   instance->callback,    instance->owner};
  record->nativeInstance = t.createInstance(&ci);
  if (record->nativeInstance == nullptr) {
    ReleaseNative(record);
    return 0;
  }
  // The native processor takes only its own caller instances.
  record->screenOdc = t.createWindowODC(record->nativeInstance, nullptr, ima, copy);
  if (record->screenOdc) record->bitmapOdc = t.createBitmapODC(record->nativeInstance, record->screenOdc, ima, copy);
  if (record->bitmapOdc == nullptr) {
    // The native close must run while its library is still loaded, so it comes before
    // ReleaseNative.
    if (record->screenOdc) record->nativeClose(record->screenOdc);
    record->screenOdc = nullptr;
    ReleaseNative(record);
    return 0;
  }
  return 1;
}

HODC WINAPI ZROCreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima,
                               ZRO_TABLE *copy) {
  // Without a valid instance there is no caller to report to, so this failure is silent.
  if (!CheckInstance(instance)) return nullptr;
  CallerInstance *caller = InstanceOf(instance);
  if (file == nullptr || request == nullptr || ima == nullptr || copy == nullptr) {
    ReportToCaller(caller, kBitModule, __LINE__, ZROE_BADINSTANCE, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  // The zero fill matters: the clean-up paths tell by null fields what has not been made yet.
  auto *record = static_cast<BitmapExport *>(LocalAlloc(LPTR, sizeof(BitmapExport)));
  if (record == nullptr) {
    ReportToCaller(caller, kBitModule, __LINE__, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  InitOdcHead(&record->head, caller, ODC_EXPORT);
  record->optionFlags = 0;
  // Set before the dialog, which shows these values as its starting size.
  ScreenSize(&record->width, &record->height);
  if (PaletteScreen()) {
    record->palette = MakeExportPalette();
    if (record->palette == nullptr) {
      ReportToCaller(caller, kBitModule, __LINE__, ZROE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
      return Fail(record, caller, ZROE_CREATEODC, __LINE__);
    }
  }
  if (!TakeExportRequest(&record->head, request, file, kBitModule)) return Fail(record, caller, 0, __LINE__);
  // Must come before the dialog, whose procedure looks the record up by its registered handle.
  if (RegisterOdc(&record->head) == nullptr) return Fail(record, caller, ZROE_LOCALMEMORY, __LINE__);
  // Nothing of the dialog is written back to the profile.
  if ((record->head.exportFlags & ZROX_OPTIONS) &&
      RunOptionsDialog(&record->head, "BITOPTIONSDLG", BitOptionsDlgProc) != 1)
    return Fail(record, caller, 0, __LINE__);
  if (!BindNativeOP(record, caller, file, request, ima, copy)) return Fail(record, caller, ZROE_CREATEODC, __LINE__);

  const ZRO_TABLE &t = record->native;
  HDC screen = t.getDC(record->screenOdc);
  record->dc = t.getDC(record->bitmapOdc);
  // The platform refuses a bitmap it cannot make; sides beyond the
  // dialog's limit are not tried.
  LONG w = record->width, h = record->height;
  // Made from the screen's device context, since a fresh memory device context would give a
  // monochrome bitmap.
  if (screen && record->dc && w > 0 && h > 0 && w <= kBitMaxSide && h <= kBitMaxSide)
    record->bitmap = CreateCompatibleBitmap(screen, w, h);
  record->nativeClose(record->screenOdc);
  record->screenOdc = nullptr;
  if (record->bitmap == nullptr) {
    record->nativeClose(record->bitmapOdc);
    record->bitmapOdc = nullptr;
    ReleaseNative(record);
    return Fail(record, caller, ZROE_GLOBALMEMORY, __LINE__);
  }
  // The previous bitmap is kept for the close, which selects it back: a bitmap still selected
  // cannot be deleted.
  record->previousBitmap = SelectObject(record->dc, record->bitmap);
  if (record->palette) {
    SelectPalette(record->dc, record->palette, FALSE);
    RealizePalette(record->dc);
  }
  RECT all = {0, 0, w, h};
  // A new bitmap has no defined content, so the page is made white before the mapping mode
  // changes.
  FillRect(record->dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetMapMode(record->dc, MM_ANISOTROPIC);
  // Until the imaging system sets the window (slot 16), a unit is a pixel.
  SetWindowOrgEx(record->dc, 0, 0, nullptr);
  // Extents count only in a mode such as MM_ANISOTROPIC, so the mode is set first. Window and
  // viewport get equal extents, for example 1023 by 767 for 1024 by 768 pixels, which gives a
  // scale of one.
  SetWindowExtEx(record->dc, w - 1, h - 1, nullptr);
  SetViewportOrgEx(record->dc, 0, 0, nullptr);
  SetViewportExtEx(record->dc, w - 1, h - 1, nullptr);

  record->next = gExports;
  gExports = record;
  if (record->head.exportFlags & (ZROX_WAITCURSOR | ZROX_STATUS))
    record->head.savedCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  return record->bitmapOdc;
}
