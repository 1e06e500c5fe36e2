// The GDI processor's device contexts: the six creators, close by kind,
// push and pop, the capabilities, the mapping and the conversions.

#include <string.h>

#include "gdiodc.h"
#include "rules.h"

namespace {

GdiOdc *Allocate(CallerInstance *instance, OdcKind kind) {
  auto *odc = static_cast<GdiOdc *>(LocalAlloc(LPTR, sizeof(GdiOdc)));
  if (odc == nullptr) {
    ReportToCaller(instance, kGdiModule, __LINE__, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  InitOdcHead(&odc->head, instance, kind);
  return odc;
}

// The checks every creator makes first: the instance, then the arguments
// it needs (13605 for a null one). The instance, or null.
CallerInstance *Caller(void *instance, bool argumentsGiven, int line) {
  if (!CheckInstance(instance)) return nullptr;
  CallerInstance *caller = InstanceOf(instance);
  if (!argumentsGiven) {
    ReportToCaller(caller, kGdiModule, line, ZROE_BADINSTANCE, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  return caller;
}

// What the device context is and what it starts with; false when the
// starting pen or brush cannot be made (what was made is gone again).
bool Start(GdiOdc *odc, HDC dc) {
  OdcKind kind = odc->head.kind;
  odc->dc = dc;
  odc->device = kind != ODC_METAFILE && kind != ODC_EXPORT;
  if (odc->device) {
    int technology = GetDeviceCaps(dc, TECHNOLOGY);
    if (technology == DT_PLOTTER) odc->deviceFlags |= kNotRaster;
    if (technology == DT_RASDISPLAY && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) &&
        GetDeviceCaps(dc, SIZEPALETTE) - GetDeviceCaps(dc, NUMRESERVED) >= gdirules::kPaletteSize)
      odc->deviceFlags |= kPaletteDisplay;
    odc->priorPen = static_cast<HPEN>(SelectObject(dc, GetStockObject(NULL_PEN)));
    odc->priorBrush = static_cast<HBRUSH>(SelectObject(dc, GetStockObject(NULL_BRUSH)));
  }
  odc->pen = CreatePen(PS_SOLID, 0, 0);
  odc->brush = CreateSolidBrush(0);
  odc->penStyle = ZROLS_SOLID;
  odc->brushStyle = ZROFS_SOLID;
  if (odc->pen == nullptr || odc->brush == nullptr) {
    if (odc->pen) DeleteObject(odc->pen);
    if (odc->brush) DeleteObject(odc->brush);
    odc->pen = nullptr;
    odc->brush = nullptr;
    if (odc->device) {
      SelectObject(dc, odc->priorPen);
      SelectObject(dc, odc->priorBrush);
    }
    return false;
  }
  SelectObject(dc, odc->pen);
  SelectObject(dc, odc->brush);
  return true;
}

// Gives back the device context as its kind asks; the result of slot 10
// for the device kinds.
LONG_PTR Release(GdiOdc *odc) {
  switch (odc->head.kind) {
    case ODC_WINDOW:
      return ReleaseDC(odc->window, odc->dc);
    case ODC_PAINT:
      EndPaint(odc->window, &odc->paint);
      return 1;
    case ODC_METAFILE:
    case ODC_EXPORT:
      if (HMETAFILE mf = CloseMetaFile(odc->dc)) DeleteMetaFile(mf);
      return 1;
    case ODC_PRINTER:
    case ODC_BITMAP:
      return DeleteDC(odc->dc);
  }
  return 0;
}

// The last step of every creator: the starting state, or everything given
// back and 13609.
HODC Finish(GdiOdc *odc, HDC dc, int line) {
  CallerInstance *caller = OdcInstance(&odc->head);
  if (dc == nullptr || !Start(odc, dc)) {
    if (dc) Release(odc);
    LocalFree(odc);
    ReportToCaller(caller, kGdiModule, line, ZROE_CREATEODC, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  if (RegisterOdc(&odc->head) == nullptr) {
    // No key: as if the record could not be made.
    if (odc->device) {
      SelectObject(dc, odc->priorPen);
      SelectObject(dc, odc->priorBrush);
    }
    DeleteObject(odc->pen);
    DeleteObject(odc->brush);
    Release(odc);
    LocalFree(odc);
    ReportToCaller(caller, kGdiModule, line, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  return odc->head.handle;
}

HDC NewMetafile() {
  HDC dc = CreateMetaFile(nullptr);
  if (dc) SaveDC(dc);
  return dc;
}

void FreePattern(GdiOdc *odc) {
  if (odc->pattern) GlobalFree(odc->pattern);
  odc->pattern = nullptr;
  odc->patternLength = 0;
}

// Pens and brushes that only pushed states still name are the processor's
// own too: they go with the device context.
void FreePushed(GdiOdc *odc) {
  while (GdiOdc *state = odc->pushed) {
    odc->pushed = state->pushed;
    bool penLive = state->pen == odc->pen || PushedNames(odc, state->pen);
    bool brushLive = state->brush == odc->brush || PushedNames(odc, state->brush);
    if (!penLive && state->pen) DeleteObject(state->pen);
    if (!brushLive && state->brush) DeleteObject(state->brush);
    if (state->pattern) GlobalFree(state->pattern);
    LocalFree(state);
  }
}

// The attribute part of the record: everything after the head.
constexpr size_t kStateOffset = offsetof(GdiOdc, device);

bool ValidCount(const GdiOdc *odc, const void *points, int count, int line) {
  if (count >= 0 && (points || count == 0)) return true;
  Report(odc, line, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
  return false;
}

}  // namespace

// ---- Shared ------------------------------------------------------------------------

GdiOdc *Gdi(HODC handle, int line) { return reinterpret_cast<GdiOdc *>(CheckOdc(handle, kGdiModule, line)); }

int Report(const GdiOdc *odc, int line, UINT id, WORD flags) {
  return ReportOdc(odc ? &odc->head : nullptr, kGdiModule, line, id, flags);
}

GdiOdc *BeginDrawing(HODC handle, bool *realized, int line) {
  GdiOdc *odc = Gdi(handle, line);
  if (odc && odc->head.kind == ODC_EXPORT) odc = reinterpret_cast<GdiOdc *>(ExportStep(handle));
  *realized = odc && RealizePenAndBrush(odc);
  return odc;
}

COLORREF DeviceColor(const GdiOdc *odc, COLORREF color, bool always) {
  COLORREF rgb = color & ZRO_COLOR_RGBMASK;
  if ((color & ZRO_COLOR_PALETTE) && (always || (odc->deviceFlags & kPaletteDisplay))) rgb |= ZRO_COLOR_SYSPALETTE;
  return rgb;
}

RECT ExtendCorner(const GdiOdc *odc, const RECT &rect) {
  RECT r = rect;
  if (!odc->device) return r;
  POINT corner = {r.right, r.bottom};
  LPtoDP(odc->dc, &corner, 1);
  corner.x += 1;
  corner.y += 1;
  DPtoLP(odc->dc, &corner, 1);
  r.right = corner.x;
  r.bottom = corner.y;
  return r;
}

// ---- Creators ------------------------------------------------------------------------

HODC WINAPI ZROCreateWindowODC(void *instance, HWND window, const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  GdiOdc *odc = Allocate(caller, ODC_WINDOW);
  if (odc == nullptr) return nullptr;
  odc->window = window;
  return Finish(odc, GetDC(window), __LINE__);
}

HODC WINAPI ZROCreateBeginPaintODC(void *instance, HWND window, const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, window != nullptr && copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  GdiOdc *odc = Allocate(caller, ODC_PAINT);
  if (odc == nullptr) return nullptr;
  odc->window = window;
  return Finish(odc, BeginPaint(window, &odc->paint), __LINE__);
}

HODC WINAPI ZROCreateMetafileODC(void *instance, const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  GdiOdc *odc = Allocate(caller, ODC_METAFILE);
  if (odc == nullptr) return nullptr;
  return Finish(odc, NewMetafile(), __LINE__);
}

HODC WINAPI ZROCreatePrinterODC(void *instance, LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *settings,
                                const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  GdiOdc *odc = Allocate(caller, ODC_PRINTER);
  if (odc == nullptr) return nullptr;
  return Finish(odc, CreateDC(driver, device, port, settings), __LINE__);
}

HODC WINAPI ZROCreateBitmapODC(void *instance, HODC compatible, const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, compatible != nullptr && copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  GdiOdc *other = Gdi(compatible, __LINE__);
  if (other == nullptr) return nullptr;
  GdiOdc *odc = Allocate(caller, ODC_BITMAP);
  if (odc == nullptr) return nullptr;
  return Finish(odc, CreateCompatibleDC(other->dc), __LINE__);
}

HODC WINAPI ZROCreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *, ZRO_TABLE *copy) {
  CallerInstance *caller = Caller(instance, file != nullptr && request != nullptr && copy != nullptr, __LINE__);
  if (caller == nullptr) return nullptr;
  // The placeable header holds the bounds and the resolution in 16 bits.
  if (!gdirules::FitsPlaceable(request->bounds, request->resolution)) {
    ReportToCaller(caller, kGdiModule, __LINE__, ZROE_CREATEODC, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  GdiOdc *odc = Allocate(caller, ODC_EXPORT);
  if (odc == nullptr) return nullptr;
  if (!TakeExportRequest(&odc->head, request, file, kGdiModule)) {
    LocalFree(odc);
    return nullptr;
  }
  odc->resolution = request->resolution;
  odc->bounds = request->bounds;
  // The window of the metafile is its bounds, so that readers place the
  // drawing on the picture the header describes.
  HDC dc = CreateMetaFile(nullptr);
  if (dc) {
    SetWindowOrgEx(dc, odc->bounds.left, odc->bounds.top, nullptr);
    SetWindowExtEx(dc, odc->bounds.right - odc->bounds.left, odc->bounds.bottom - odc->bounds.top, nullptr);
    SaveDC(dc);
  }
  HODC handle = Finish(odc, dc, __LINE__);
  if (handle == nullptr) return nullptr;
  // The processor has no export settings: ZROX_OPTIONS shows nothing.
  AnswerExportRequest(&odc->head, request);
  BeginExportUi(&odc->head, kGdiModule);
  return handle;
}

// ---- Close, push, pop --------------------------------------------------------------------

HDC WINAPI ZROGetDC(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  return odc ? odc->dc : nullptr;
}

LONG_PTR CloseExport(GdiOdc *odc);  // exportfile.cpp

LONG_PTR WINAPI ZRODeleteODC(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  UnregisterOdc(&odc->head);
  odc->head.handle = handle;  // the export's hooks and reports still name it
  FreePushed(odc);
  if (odc->device) {
    if (SelectObject(odc->dc, odc->priorPen) != odc->pen) Report(odc, __LINE__, ZROE_PENSYNC, ZRMSG_INFO);
    if (SelectObject(odc->dc, odc->priorBrush) != odc->brush) Report(odc, __LINE__, ZROE_BRUSHSYNC, ZRMSG_INFO);
  } else {
    SelectObject(odc->dc, GetStockObject(BLACK_PEN));
    SelectObject(odc->dc, GetStockObject(BLACK_BRUSH));
  }
  if (odc->pen) DeleteObject(odc->pen);
  if (odc->brush) DeleteObject(odc->brush);
  FreePattern(odc);
  LONG_PTR result = 0;
  switch (odc->head.kind) {
    case ODC_WINDOW:
    case ODC_PAINT:
    case ODC_PRINTER:
    case ODC_BITMAP:
      result = Release(odc);
      break;
    case ODC_METAFILE:
      RestoreDC(odc->dc, -1);
      result = reinterpret_cast<LONG_PTR>(CloseMetaFile(odc->dc));
      break;
    case ODC_EXPORT:
      result = CloseExport(odc);
      break;
    default:
      Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
      break;
  }
  LocalFree(odc);
  return result;
}

int WINAPI ZROPushODC(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  // Not zeroed: the whole record is copied over it at once.
  auto *copy = static_cast<GdiOdc *>(LocalAlloc(LMEM_FIXED, sizeof(GdiOdc)));
  if (copy == nullptr) {
    Report(odc, __LINE__, ZROE_LOCALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  memcpy(copy, odc, sizeof *copy);
  if (odc->pattern) {
    copy->pattern = GlobalAlloc(GMEM_MOVEABLE, odc->patternLength);
    void *to = copy->pattern ? GlobalLock(copy->pattern) : nullptr;
    const void *from = to ? GlobalLock(odc->pattern) : nullptr;
    if (from == nullptr) {
      if (to) GlobalUnlock(copy->pattern);
      if (copy->pattern) GlobalFree(copy->pattern);
      LocalFree(copy);
      Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
      return 0;
    }
    memcpy(to, from, odc->patternLength);
    GlobalUnlock(odc->pattern);
    GlobalUnlock(copy->pattern);
  }
  odc->pushed = copy;
  SaveDC(odc->dc);
  return 1;
}

int WINAPI ZROPopODC(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  GdiOdc *state = odc->pushed;
  if (state == nullptr) {
    Report(odc, __LINE__, ZROE_NOPUSHED, ZRMSG_FAILURE);
    return 0;
  }
  RestoreDC(odc->dc, -1);
  if (odc->pen && !PushedNames(odc, odc->pen)) DeleteObject(odc->pen);
  if (odc->brush && !PushedNames(odc, odc->brush)) DeleteObject(odc->brush);
  FreePattern(odc);
  // The attributes come back; the head (the export's file, dialog and
  // cancelled flag) stays as it is now.
  memcpy(reinterpret_cast<BYTE *>(odc) + kStateOffset, reinterpret_cast<const BYTE *>(state) + kStateOffset,
         sizeof(GdiOdc) - kStateOffset);
  LocalFree(state);
  return 1;
}

bool PushedNames(const GdiOdc *odc, HGDIOBJ object) {
  for (const GdiOdc *s = odc->pushed; s; s = s->pushed)
    if (object == s->pen || object == s->priorPen || object == s->brush || object == s->priorBrush) return true;
  return false;
}

// ---- Capabilities, mapping, conversions ------------------------------------------------------

LONG WINAPI ZROGetOutputCaps(HODC handle, int index) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (index == ZROCAP_USERSTYLES || index == ZROCAP_TEXTENTITIES) return 0;
  return GetDeviceCaps(odc->dc, index);
}

int WINAPI ZROSetMapMode(HODC handle, int mode) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  SetMapMode(odc->dc, mode);
  return 1;
}

int WINAPI ZROGetMapMode(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  return odc ? GetMapMode(odc->dc) : 0;
}

int WINAPI ZROSetWindow(HODC handle, const POINT *origin, const SIZE *extent) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) SetWindowOrgEx(odc->dc, origin->x, origin->y, nullptr);
  if (extent) SetWindowExtEx(odc->dc, extent->cx, extent->cy, nullptr);
  return 1;
}

int WINAPI ZROGetWindow(HODC handle, POINT *origin, SIZE *extent) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) GetWindowOrgEx(odc->dc, origin);
  if (extent) GetWindowExtEx(odc->dc, extent);
  return 1;
}

int WINAPI ZROSetViewport(HODC handle, const POINT *origin, const SIZE *extent) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) SetViewportOrgEx(odc->dc, origin->x, origin->y, nullptr);
  if (extent) SetViewportExtEx(odc->dc, extent->cx, extent->cy, nullptr);
  return 1;
}

int WINAPI ZROGetViewport(HODC handle, POINT *origin, SIZE *extent) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) GetViewportOrgEx(odc->dc, origin);
  if (extent) GetViewportExtEx(odc->dc, extent);
  return 1;
}

namespace {

int Convert(HODC handle, const POINT *source, POINT *destination, int count, bool toDevice, int line) {
  GdiOdc *odc = Gdi(handle, line);
  if (odc == nullptr) return 0;
  if (!ValidCount(odc, source, count, line) || (count > 0 && destination == nullptr)) return 0;
  if (destination != source && count > 0) memmove(destination, source, sizeof(POINT) * static_cast<size_t>(count));
  int result = toDevice ? LPtoDP(odc->dc, destination, count) : DPtoLP(odc->dc, destination, count);
  if (result == 0) Report(odc, line, ZROE_CONVERSION, ZRMSG_FAILURE);
  return result;
}

}  // namespace

int WINAPI ZROLogToDev(HODC handle, const POINT *source, POINT *destination, int count) {
  return Convert(handle, source, destination, count, true, __LINE__);
}

int WINAPI ZRODevToLog(HODC handle, const POINT *source, POINT *destination, int count) {
  return Convert(handle, source, destination, count, false, __LINE__);
}
