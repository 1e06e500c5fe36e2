// The DXF processor's device context: the export creator with its
// page-to-drawing transform, the refused kinds, close, push and pop, the
// capabilities, the stored mapping and the attributes.

#include <math.h>
#include <string.h>

#include "dxfodc.h"

namespace {

// The refusals of the kinds the processor does not make.
HODC Refuse(void *instance, UINT id, int line) {
  if (!CheckInstance(instance)) return nullptr;
  ReportToCaller(InstanceOf(instance), kDxfModule, line, id, nullptr, ZRMSG_WARNING);
  return nullptr;
}

int RefuseSlot(HODC handle, UINT id, int line) {
  DxfOdc *odc = Dxf(handle, line);
  if (odc) Report(odc, line, id, ZRMSG_WARNING);
  return 0;
}

void InitState(DxfState *s) {
  s->mapMode = MM_ANISOTROPIC;
  s->windowExtent = SIZE{32767, 32767};
  s->penBkMode = OPAQUE;
  s->penChanged = 1;
  s->brushBkMode = OPAQUE;
  s->brushStyle = ZROFS_SOLID;
  s->brushChanged = 1;
}

void FreePattern(DxfState *s) {
  if (s->pattern) GlobalFree(s->pattern);
  s->pattern = nullptr;
  s->patternLength = 0;
}

void FreePushed(DxfOdc *odc) {
  while (DxfPushed *p = odc->pushed) {
    odc->pushed = p->older;
    FreePattern(&p->state);
    LocalFree(p);
  }
}

// The record and its pushed states, the key dead.
void Free(DxfOdc *odc) {
  if (odc->head.handle) UnregisterOdc(&odc->head);
  FreePushed(odc);
  FreePattern(&odc->state);
  LocalFree(odc);
}

// A copy of a pattern block; null when there is none or memory runs out.
HGLOBAL CopyBlock(HGLOBAL from, DWORD length, bool *ok) {
  *ok = true;
  if (from == nullptr) return nullptr;
  HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE, length ? length : 1);
  void *dst = to ? GlobalLock(to) : nullptr;
  const void *src = dst ? GlobalLock(from) : nullptr;
  if (src == nullptr) {
    if (dst) GlobalUnlock(to);
    if (to) GlobalFree(to);
    *ok = false;
    return nullptr;
  }
  memcpy(dst, src, length);
  GlobalUnlock(from);
  GlobalUnlock(to);
  return to;
}

// The page-to-drawing transform of the scaling rectangles; false when it
// has no finite, non-zero scale.
bool BuildTransform(DxfOdc *odc, double k) {
  const float *v = odc->scaling;
  double llx = v[kAppLLX] * k + odc->originX, lly = odc->originY - v[kAppLLY] * k;
  double urx = v[kAppURX] * k + odc->originX, ury = odc->originY - v[kAppURY] * k;
  double sx = fabs((static_cast<double>(v[kDxfURX]) - v[kDxfLLX]) / (urx - llx));
  double sy = fabs((static_cast<double>(v[kDxfURY]) - v[kDxfLLY]) / (lly - ury));
  if (!isfinite(sx) || !isfinite(sy) || !isfinite(llx) || !isfinite(lly) || sx == 0 || sy == 0 ||
      !isfinite(static_cast<float>(sx)) || !isfinite(static_cast<float>(sy)))
    return false;
  const IMA_TABLE *ima = odc->ima;
  ima->identity3D(odc->matrix);
  ima->translate3D(odc->matrix, static_cast<float>(-llx), static_cast<float>(-lly), 0, 0);
  ima->scale3D(odc->matrix, static_cast<float>(sx), static_cast<float>(-sy), 0, 1);
  ima->translate3D(odc->matrix, v[kDxfLLX], v[kDxfLLY], 0, 1);
  return true;
}

// Creation fails: the record goes, the request holds no key.
HODC Fail(DxfOdc *odc, ExportParams *request, UINT id, int line) {
  CallerInstance *caller = OdcInstance(&odc->head);
  request->getCancelState = nullptr;
  request->odc = nullptr;
  Free(odc);
  if (id) ReportToCaller(caller, kDxfModule, line, id, nullptr, ZRMSG_FAILURE);
  return nullptr;
}

template <typename T>
int SetValue(HODC handle, T DxfState::*field, T value, bool pen, int line) {
  DxfOdc *odc = Dxf(handle, line);
  if (odc == nullptr) return 0;
  DxfState &s = odc->state;
  if (s.*field != value) {
    s.*field = value;
    (pen ? s.penChanged : s.brushChanged) = 1;
  }
  return 1;
}

template <typename T>
T GetValue(HODC handle, T DxfState::*field, int line) {
  DxfOdc *odc = Dxf(handle, line);
  return odc ? odc->state.*field : T{};
}

}  // namespace

// ---- Shared ------------------------------------------------------------------------

DxfOdc *Dxf(HODC handle, int line) { return reinterpret_cast<DxfOdc *>(CheckOdc(handle, kDxfModule, line)); }

int Report(const DxfOdc *odc, int line, UINT id, WORD flags) {
  return ReportOdc(odc ? &odc->head : nullptr, kDxfModule, line, id, flags);
}

// ---- Creators ------------------------------------------------------------------------

HODC WINAPI ZROCreateWindowODC(void *instance, HWND, const IMA_TABLE *, ZRO_TABLE *) {
  return Refuse(instance, ZROE_NOWINDOWODC, __LINE__);
}
HODC WINAPI ZROCreateBeginPaintODC(void *instance, HWND, const IMA_TABLE *, ZRO_TABLE *) {
  return Refuse(instance, ZROE_NOPAINTODC, __LINE__);
}
HODC WINAPI ZROCreateMetafileODC(void *instance, const IMA_TABLE *, ZRO_TABLE *) {
  return Refuse(instance, ZROE_NOMETAFILEODC, __LINE__);
}
HODC WINAPI ZROCreatePrinterODC(void *instance, LPCSTR, LPCSTR, LPCSTR, const DEVMODE *, const IMA_TABLE *,
                                ZRO_TABLE *) {
  return Refuse(instance, ZROE_NOPRINTERODC, __LINE__);
}
HODC WINAPI ZROCreateBitmapODC(void *instance, HODC, const IMA_TABLE *, ZRO_TABLE *) {
  return Refuse(instance, ZROE_NOBITMAPODC, __LINE__);
}

HODC WINAPI ZROCreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima,
                               ZRO_TABLE *copy) {
  if (!CheckInstance(instance)) return nullptr;
  CallerInstance *caller = InstanceOf(instance);
  // The matrix slots are what the processor needs of the imaging system.
  if (file == nullptr || request == nullptr || ima == nullptr || copy == nullptr || ima->identity3D == nullptr ||
      ima->translate3D == nullptr || ima->scale3D == nullptr || ima->matrixTransform == nullptr) {
    ReportToCaller(caller, kDxfModule, __LINE__, ZROE_BADINSTANCE, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  auto *odc = static_cast<DxfOdc *>(LocalAlloc(LPTR, sizeof(DxfOdc)));
  if (odc == nullptr) {
    ReportToCaller(caller, kDxfModule, __LINE__, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  InitOdcHead(&odc->head, caller, ODC_EXPORT);
  InitState(&odc->state);
  odc->ima = ima;
  ima->identity3D(odc->matrix);
  if (!TakeExportRequest(&odc->head, request, file, kDxfModule)) return Fail(odc, request, 0, __LINE__);
  odc->resolution = request->resolution;
  odc->bounds = request->bounds;
  odc->page = request->page;
  odc->target = request->target;
  odc->scale = request->scale;
  odc->originX = request->originX;
  odc->originY = request->originY;
  odc->zdc = request->zdc;
  if (RegisterOdc(&odc->head) == nullptr) return Fail(odc, request, ZROE_LOCALMEMORY, __LINE__);
  AnswerExportRequest(&odc->head, request);

  // A grid with no size, or no factor from page units to it, maps nothing.
  double k;
  if (odc->resolution < 1 || !PageFactor(odc, &k)) return Fail(odc, request, ZROE_CREATEODC, __LINE__);
  int read = ReadDxfOptions(odc);
  if (read == -2) return nullptr;
  if (read <= 0) return Fail(odc, request, 0, __LINE__);
  if (!BuildTransform(odc, k)) return Fail(odc, request, kDxfNoArea, __LINE__);
  // The user styles the file's line-type table holds.
  odc->userStyles = ima->getLineStyleDef ? ima->getLineStyleDef(nullptr, ZROLS_USER) : 0;
  if (odc->userStyles < 0) odc->userStyles = 0;
  if (!StartDxfFile(odc)) return Fail(odc, request, ZROE_CREATEODC, __LINE__);
  BeginExportUi(&odc->head, kDxfModule);
  return odc->head.handle;
}

// ---- Close, push, pop --------------------------------------------------------------------

HDC WINAPI ZROGetDC(HODC handle) {
  RefuseSlot(handle, ZROE_NOGETDC, __LINE__);
  return nullptr;
}

LONG_PTR WINAPI ZRODeleteODC(HODC handle) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  LONG_PTR result = 0;
  if (odc->head.kind == ODC_EXPORT) {
    result = FinishDxfFile(odc) ? 1 : 0;
    EndExportUi(&odc->head);
  } else {
    Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
  }
  Free(odc);
  return result;
}

int WINAPI ZROPushODC(HODC handle) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  auto *p = static_cast<DxfPushed *>(LocalAlloc(LPTR, sizeof(DxfPushed)));
  if (p == nullptr) {
    Report(odc, __LINE__, ZROE_LOCALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  p->state = odc->state;
  bool ok;
  p->state.pattern = CopyBlock(odc->state.pattern, odc->state.patternLength, &ok);
  if (!ok) {
    LocalFree(p);
    Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  p->older = odc->pushed;
  odc->pushed = p;
  return 1;
}

int WINAPI ZROPopODC(HODC handle) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  DxfPushed *p = odc->pushed;
  if (p == nullptr) {
    Report(odc, __LINE__, ZROE_NOPUSHED, ZRMSG_FAILURE);
    return 0;
  }
  // The attributes come back; the export's gauge and cancelled flag live
  // in the head and stay as they are.
  FreePattern(&odc->state);
  odc->state = p->state;
  odc->pushed = p->older;
  LocalFree(p);
  return 1;
}

// ---- Capabilities and mapping ------------------------------------------------------------

LONG WINAPI ZROGetOutputCaps(HODC handle, int index) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  LONG answer = 0;
  // A live export has a resolution of at least 1: creation refuses less.
  if (FileOutputCaps(index, odc->resolution, true, !(odc->flags & kDxfAllTextToLines), &answer)) return answer;
  Report(odc, __LINE__, ZROE_NOCAPS, ZRMSG_WARNING);
  return 0;
}

int WINAPI ZROSetMapMode(HODC handle, int mode) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  odc->state.mapMode = mode;
  return 1;
}

int WINAPI ZROGetMapMode(HODC handle) { return GetValue(handle, &DxfState::mapMode, __LINE__); }

int WINAPI ZROSetWindow(HODC handle, const POINT *origin, const SIZE *extent) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) odc->state.windowOrigin = *origin;
  if (extent) odc->state.windowExtent = *extent;
  return 1;
}

int WINAPI ZROGetWindow(HODC handle, POINT *origin, SIZE *extent) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) *origin = odc->state.windowOrigin;
  if (extent) *extent = odc->state.windowExtent;
  return 1;
}

int WINAPI ZROSetViewport(HODC handle, const POINT *, const SIZE *) {
  return RefuseSlot(handle, ZROE_NOVIEWPORT, __LINE__);
}
int WINAPI ZROGetViewport(HODC handle, POINT *, SIZE *) { return RefuseSlot(handle, ZROE_NOVIEWPORT, __LINE__); }
int WINAPI ZROLogToDev(HODC handle, const POINT *, POINT *, int) {
  return RefuseSlot(handle, ZROE_NOLOGTODEV, __LINE__);
}
int WINAPI ZRODevToLog(HODC handle, const POINT *, POINT *, int) {
  return RefuseSlot(handle, ZROE_NODEVTOLOG, __LINE__);
}

// ---- Attributes ----------------------------------------------------------------------

int WINAPI ZROSetPenColor(HODC h, COLORREF c) { return SetValue(h, &DxfState::penColor, c, true, __LINE__); }
COLORREF WINAPI ZROGetPenColor(HODC h) { return GetValue(h, &DxfState::penColor, __LINE__); }
int WINAPI ZROSetPenBkColor(HODC h, COLORREF c) { return SetValue(h, &DxfState::penBkColor, c, true, __LINE__); }
COLORREF WINAPI ZROGetPenBkColor(HODC h) { return GetValue(h, &DxfState::penBkColor, __LINE__); }
int WINAPI ZROSetPenBkMode(HODC h, int m) { return SetValue(h, &DxfState::penBkMode, LONG{m}, true, __LINE__); }
int WINAPI ZROGetPenBkMode(HODC h) { return GetValue(h, &DxfState::penBkMode, __LINE__); }
int WINAPI ZROSetPenStyle(HODC h, int s) { return SetValue(h, &DxfState::penStyle, LONG{s}, true, __LINE__); }
int WINAPI ZROGetPenStyle(HODC h) { return GetValue(h, &DxfState::penStyle, __LINE__); }
int WINAPI ZROSetPenWidth(HODC h, int w) { return SetValue(h, &DxfState::penWidth, LONG{w}, true, __LINE__); }
int WINAPI ZROGetPenWidth(HODC h) { return GetValue(h, &DxfState::penWidth, __LINE__); }
int WINAPI ZROSetBrushColor(HODC h, COLORREF c) { return SetValue(h, &DxfState::brushColor, c, false, __LINE__); }
COLORREF WINAPI ZROGetBrushColor(HODC h) { return GetValue(h, &DxfState::brushColor, __LINE__); }
int WINAPI ZROSetBrushBkColor(HODC h, COLORREF c) { return SetValue(h, &DxfState::brushBkColor, c, false, __LINE__); }
COLORREF WINAPI ZROGetBrushBkColor(HODC h) { return GetValue(h, &DxfState::brushBkColor, __LINE__); }
int WINAPI ZROSetBrushBkMode(HODC h, int m) { return SetValue(h, &DxfState::brushBkMode, LONG{m}, false, __LINE__); }
int WINAPI ZROGetBrushBkMode(HODC h) { return GetValue(h, &DxfState::brushBkMode, __LINE__); }
int WINAPI ZROSetBrushStyle(HODC h, int s) { return SetValue(h, &DxfState::brushStyle, LONG{s}, false, __LINE__); }
int WINAPI ZROGetBrushStyle(HODC h) { return GetValue(h, &DxfState::brushStyle, __LINE__); }

int WINAPI ZROSetFillPattern(HODC handle, const void *dib, DWORD length) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  HGLOBAL block = nullptr;
  if (dib && length) {
    block = GlobalAlloc(GMEM_MOVEABLE, length);
    void *to = block ? GlobalLock(block) : nullptr;
    if (to == nullptr) {
      if (block) GlobalFree(block);
      Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
      return 0;
    }
    memcpy(to, dib, length);
    GlobalUnlock(block);
  }
  FreePattern(&odc->state);
  odc->state.pattern = block;
  odc->state.patternLength = block ? length : 0;
  odc->state.brushChanged = 1;
  return 1;
}

DWORD WINAPI ZROGetFillPattern(HODC handle, void *buffer) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr || odc->state.pattern == nullptr) return 0;
  if (buffer) {
    const void *from = GlobalLock(odc->state.pattern);
    if (from == nullptr) return 0;
    memcpy(buffer, from, odc->state.patternLength);
    GlobalUnlock(odc->state.pattern);
  }
  return odc->state.patternLength;
}

int WINAPI ZROSetBrushOrigin(HODC handle, const POINT *point) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr || point == nullptr) return 0;
  DxfState &s = odc->state;
  if (s.brushOrigin.x != point->x || s.brushOrigin.y != point->y) {
    s.brushOrigin = *point;
    s.brushChanged = 1;
  }
  return 1;
}

int WINAPI ZROGetBrushOrigin(HODC handle, POINT *point) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr || point == nullptr) return 0;
  *point = odc->state.brushOrigin;
  return 1;
}
