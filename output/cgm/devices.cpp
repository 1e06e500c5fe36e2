// The CGM processor's device contexts: the export creator, close, push and
// pop, the capabilities, the mapping values it keeps, and the slots it
// refuses.

#include <string.h>

#include <new>
#include <string>

#include "cgmodc.h"

namespace {

void FreePattern(CgmState &state) {
  if (state.pattern) GlobalFree(state.pattern);
  state.pattern = nullptr;
  state.patternLength = 0;
}

void FreePushed(CgmOdc *odc) {
  while (CgmPushed *p = odc->pushed) {
    odc->pushed = p->older;
    FreePattern(p->state);
    delete p;
  }
}

// The VDC extent of the page: (left, -bottom) and (right, -top), all of
// which must be 16-bit values.
bool PageExtent(const RECT &page, cgm::VdcPoint extent[2]) {
  long long values[4] = {page.left, -static_cast<long long>(page.bottom), page.right,
                         -static_cast<long long>(page.top)};
  for (long long v : values)
    if (v < -32768 || v > 32767) return false;
  extent[0] = cgm::VdcPoint{static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1])};
  extent[1] = cgm::VdcPoint{static_cast<int16_t>(values[2]), static_cast<int16_t>(values[3])};
  return true;
}

void ReportCreateFailure(CallerInstance *caller, int line, const char *why) {
  if (why == nullptr) {
    ReportToCaller(caller, kCgmModule, line, ZROE_CREATEODC, nullptr, ZRMSG_FAILURE);
    return;
  }
  char text[256];
  if (LoadString(Frame().module, ZROE_CREATEODC, text, sizeof text) == 0) text[0] = '\0';
  std::string message = std::string(text) + "\r\n" + why;
  ReportToCaller(caller, kCgmModule, line, ZROE_CREATEODC, message.c_str(), ZRMSG_FAILURE);
}

// Drops a device context that did not come to be.
void Abandon(CgmOdc *odc) {
  DiscardExportFile(&odc->head);
  if (odc->head.handle) UnregisterOdc(&odc->head);
  delete odc;
}

// Refusals of the slots the processor does not offer: the report to the
// caller (flags 3).
void Refuse(void *instance, UINT id, int line) {
  CallerInstance *caller = IsLiveInstance(instance) ? InstanceOf(instance) : nullptr;
  ReportToCaller(caller, kCgmModule, line, id, nullptr, ZRMSG_WARNING);
}

void RefuseOdc(HODC handle, UINT id, int line) {
  if (CgmOdc *odc = Cgm(handle, line)) Report(odc, line, id, ZRMSG_WARNING);
}

}  // namespace

// ---- Shared --------------------------------------------------------------------------

CgmOdc *Cgm(HODC handle, int line) { return reinterpret_cast<CgmOdc *>(CheckOdc(handle, kCgmModule, line)); }

int Report(const CgmOdc *odc, int line, UINT id, WORD flags) {
  return ReportOdc(odc ? &odc->head : nullptr, kCgmModule, line, id, flags);
}

CgmOdc *BeginDrawing(HODC handle, int line) {
  if (Cgm(handle, line) == nullptr) return nullptr;
  auto *odc = reinterpret_cast<CgmOdc *>(ExportStep(handle));
  return odc && !odc->failed ? odc : nullptr;
}

// ---- Creators ------------------------------------------------------------------------

HODC WINAPI ZROCreateWindowODC(void *instance, HWND, const IMA_TABLE *, ZRO_TABLE *) {
  Refuse(instance, ZROE_NOWINDOWODC, __LINE__);
  return nullptr;
}

HODC WINAPI ZROCreateBeginPaintODC(void *instance, HWND, const IMA_TABLE *, ZRO_TABLE *) {
  Refuse(instance, ZROE_NOPAINTODC, __LINE__);
  return nullptr;
}

HODC WINAPI ZROCreateMetafileODC(void *instance, const IMA_TABLE *, ZRO_TABLE *) {
  Refuse(instance, ZROE_NOMETAFILEODC, __LINE__);
  return nullptr;
}

HODC WINAPI ZROCreatePrinterODC(void *instance, LPCSTR, LPCSTR, LPCSTR, const DEVMODE *, const IMA_TABLE *,
                                ZRO_TABLE *) {
  Refuse(instance, ZROE_NOPRINTERODC, __LINE__);
  return nullptr;
}

HODC WINAPI ZROCreateBitmapODC(void *instance, HODC, const IMA_TABLE *, ZRO_TABLE *) {
  Refuse(instance, ZROE_NOBITMAPODC, __LINE__);
  return nullptr;
}

HODC WINAPI ZROCreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima,
                               ZRO_TABLE *copy) {
  if (!CheckInstance(instance)) return nullptr;
  CallerInstance *caller = InstanceOf(instance);
  if (file == nullptr || request == nullptr || ima == nullptr || copy == nullptr) {
    ReportToCaller(caller, kCgmModule, __LINE__, ZROE_BADINSTANCE, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  cgm::VdcPoint extent[2];
  if (!PageExtent(request->page, extent)) {
    ReportCreateFailure(caller, __LINE__, "The page does not fit the 16-bit coordinates of the metafile.");
    return nullptr;
  }
  auto *odc = new (std::nothrow) CgmOdc;
  if (odc) odc->out = new (std::nothrow) uint8_t[kCgmBlock];
  if (odc && odc->out == nullptr) {
    delete odc;
    odc = nullptr;
  }
  if (odc == nullptr) {
    ReportToCaller(caller, kCgmModule, __LINE__, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  InitOdcHead(&odc->head, caller, ODC_EXPORT);
  odc->ima = ima;
  odc->zdc = request->zdc;
  odc->resolution = request->resolution;
  odc->page = request->page;
  odc->vdcExtent[0] = extent[0];
  odc->vdcExtent[1] = extent[1];
  if (!TakeExportRequest(&odc->head, request, file, kCgmModule)) {
    Abandon(odc);
    ReportCreateFailure(caller, __LINE__, nullptr);
    return nullptr;
  }
  if (RegisterOdc(&odc->head) == nullptr) {
    Abandon(odc);
    ReportToCaller(caller, kCgmModule, __LINE__, ZROE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  if (!ReadCgmOptions(odc)) {
    Abandon(odc);  // the user cancelled the options dialog
    return nullptr;
  }
  if (!OpenExportFile(&odc->head)) {
    ReportExportFileError(&odc->head, kCgmModule, __LINE__, ZROE_OPEN);
    Abandon(odc);
    ReportCreateFailure(caller, __LINE__, nullptr);
    return nullptr;
  }
  if (!WriteMetafileStart(odc) || !FlushCgm(odc)) {
    Abandon(odc);
    ReportCreateFailure(caller, __LINE__, nullptr);
    return nullptr;
  }
  AnswerExportRequest(&odc->head, request);
  BeginExportUi(&odc->head, kCgmModule);
  return odc->head.handle;
}

// ---- Close, push, pop --------------------------------------------------------------------

HDC WINAPI ZROGetDC(HODC handle) {
  RefuseOdc(handle, ZROE_NOGETDC, __LINE__);
  return nullptr;
}

LONG_PTR WINAPI ZRODeleteODC(HODC handle) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (odc->head.kind != ODC_EXPORT) {
    Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
    return 0;
  }
  UnregisterOdc(&odc->head);
  odc->head.handle = handle;  // the file and the reports still name it
  FreePushed(odc);
  FreePattern(odc->state);
  bool ok = !odc->failed && WriteMetafileEnd(odc);
  if (odc->head.cancelled || !ok) {
    DiscardExportFile(&odc->head);  // a cancelled or failed export leaves no file
  } else if (CloseExportFile(&odc->head) != 0) {
    ReportExportFileError(&odc->head, kCgmModule, __LINE__, ZROE_WRITE);
    ok = false;
  }
  EndExportUi(&odc->head);
  delete odc;
  return ok ? 1 : 0;
}

int WINAPI ZROPushODC(HODC handle) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  auto *saved = new (std::nothrow) CgmPushed{odc->state, odc->pushed};
  if (saved == nullptr) {
    Report(odc, __LINE__, ZROE_LOCALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  // The pushed state has its own copy of the fill pattern.
  if (odc->state.pattern) {
    saved->state.pattern = GlobalAlloc(GMEM_MOVEABLE, odc->state.patternLength);
    void *to = saved->state.pattern ? GlobalLock(saved->state.pattern) : nullptr;
    const void *from = to ? GlobalLock(odc->state.pattern) : nullptr;
    if (from == nullptr) {
      if (to) GlobalUnlock(saved->state.pattern);
      if (saved->state.pattern) GlobalFree(saved->state.pattern);
      delete saved;
      Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
      return 0;
    }
    memcpy(to, from, odc->state.patternLength);
    GlobalUnlock(odc->state.pattern);
    GlobalUnlock(saved->state.pattern);
  }
  odc->pushed = saved;
  return 1;
}

int WINAPI ZROPopODC(HODC handle) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  CgmPushed *saved = odc->pushed;
  if (saved == nullptr) {
    Report(odc, __LINE__, ZROE_NOPUSHED, ZRMSG_FAILURE);
    return 0;
  }
  // The attributes come back; the head (gauge, tick, cancelled flag) stays.
  FreePattern(odc->state);
  odc->state = saved->state;
  odc->pushed = saved->older;
  delete saved;
  return 1;
}

// ---- Capabilities, mapping, refusals ------------------------------------------------------

LONG WINAPI ZROGetOutputCaps(HODC handle, int index) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  LONG answer = 0;
  // A live export has a resolution of at least 1: creation refuses less.
  if (FileOutputCaps(index, odc->resolution, false, !(odc->flags & kAllTextToPolygons), &answer)) return answer;
  Report(odc, __LINE__, ZROE_NOCAPS, ZRMSG_WARNING);
  return 0;
}

int WINAPI ZROSetMapMode(HODC handle, int mode) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  odc->state.mapMode = mode;
  return 1;
}

int WINAPI ZROGetMapMode(HODC handle) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  return odc ? odc->state.mapMode : 0;
}

int WINAPI ZROSetWindow(HODC handle, const POINT *origin, const SIZE *extent) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) odc->state.windowOrigin = *origin;
  if (extent) odc->state.windowExtent = *extent;
  return 1;
}

int WINAPI ZROGetWindow(HODC handle, POINT *origin, SIZE *extent) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (origin) *origin = odc->state.windowOrigin;
  if (extent) *extent = odc->state.windowExtent;
  return 1;
}

int WINAPI ZROSetViewport(HODC handle, const POINT *, const SIZE *) {
  RefuseOdc(handle, ZROE_NOVIEWPORT, __LINE__);
  return 0;
}

int WINAPI ZROGetViewport(HODC handle, POINT *, SIZE *) {
  RefuseOdc(handle, ZROE_NOVIEWPORT, __LINE__);
  return 0;
}

int WINAPI ZROLogToDev(HODC handle, const POINT *, POINT *, int) {
  RefuseOdc(handle, ZROE_NOLOGTODEV, __LINE__);
  return 0;
}

int WINAPI ZRODevToLog(HODC handle, const POINT *, POINT *, int) {
  RefuseOdc(handle, ZROE_NODEVTOLOG, __LINE__);
  return 0;
}
