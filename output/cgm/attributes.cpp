// The attribute slots: each stores its value, which the next element's
// attribute bundle writes.

#include <string.h>

#include "cgmodc.h"

namespace {

template <typename T>
int Set(HODC handle, T CgmState::*field, T value, int line) {
  CgmOdc *odc = Cgm(handle, line);
  if (odc == nullptr) return 0;
  odc->state.*field = value;
  return 1;
}

template <typename T>
T Get(HODC handle, T CgmState::*field, int line) {
  CgmOdc *odc = Cgm(handle, line);
  return odc ? odc->state.*field : T{};
}

}  // namespace

int WINAPI ZROSetPenColor(HODC h, COLORREF c) { return Set(h, &CgmState::penColor, c, __LINE__); }
COLORREF WINAPI ZROGetPenColor(HODC h) { return Get(h, &CgmState::penColor, __LINE__); }
int WINAPI ZROSetPenBkColor(HODC h, COLORREF c) { return Set(h, &CgmState::penBkColor, c, __LINE__); }
COLORREF WINAPI ZROGetPenBkColor(HODC h) { return Get(h, &CgmState::penBkColor, __LINE__); }
int WINAPI ZROSetPenBkMode(HODC h, int m) { return Set(h, &CgmState::penBkMode, m, __LINE__); }
int WINAPI ZROGetPenBkMode(HODC h) { return Get(h, &CgmState::penBkMode, __LINE__); }
int WINAPI ZROSetPenStyle(HODC h, int s) { return Set(h, &CgmState::penStyle, s, __LINE__); }
int WINAPI ZROGetPenStyle(HODC h) { return Get(h, &CgmState::penStyle, __LINE__); }
int WINAPI ZROSetPenWidth(HODC h, int w) { return Set(h, &CgmState::penWidth, w, __LINE__); }
int WINAPI ZROGetPenWidth(HODC h) { return Get(h, &CgmState::penWidth, __LINE__); }
int WINAPI ZROSetBrushColor(HODC h, COLORREF c) { return Set(h, &CgmState::brushColor, c, __LINE__); }
COLORREF WINAPI ZROGetBrushColor(HODC h) { return Get(h, &CgmState::brushColor, __LINE__); }
int WINAPI ZROSetBrushBkColor(HODC h, COLORREF c) { return Set(h, &CgmState::brushBkColor, c, __LINE__); }
COLORREF WINAPI ZROGetBrushBkColor(HODC h) { return Get(h, &CgmState::brushBkColor, __LINE__); }
int WINAPI ZROSetBrushBkMode(HODC h, int m) { return Set(h, &CgmState::brushBkMode, m, __LINE__); }
int WINAPI ZROGetBrushBkMode(HODC h) { return Get(h, &CgmState::brushBkMode, __LINE__); }
int WINAPI ZROSetBrushStyle(HODC h, int s) { return Set(h, &CgmState::brushStyle, s, __LINE__); }
int WINAPI ZROGetBrushStyle(HODC h) { return Get(h, &CgmState::brushStyle, __LINE__); }

int WINAPI ZROSetBrushOrigin(HODC h, const POINT *p) {
  if (p == nullptr) {
    if (CgmOdc *odc = Cgm(h, __LINE__)) Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
    return 0;
  }
  return Set(h, &CgmState::brushOrigin, *p, __LINE__);
}

int WINAPI ZROGetBrushOrigin(HODC h, POINT *p) {
  CgmOdc *odc = Cgm(h, __LINE__);
  if (odc == nullptr) return 0;
  if (p) *p = odc->state.brushOrigin;
  return 1;
}

int WINAPI ZROSetFillPattern(HODC handle, const void *dib, DWORD length) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (dib == nullptr && length > 0) {
    Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
    return 0;
  }
  HGLOBAL block = length ? GlobalAlloc(GMEM_MOVEABLE, length) : nullptr;
  void *to = block ? GlobalLock(block) : nullptr;
  if (length && to == nullptr) {
    if (block) GlobalFree(block);
    Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  if (to) {
    memcpy(to, dib, length);
    GlobalUnlock(block);
  }
  if (odc->state.pattern) GlobalFree(odc->state.pattern);
  odc->state.pattern = block;
  odc->state.patternLength = length;
  return 1;
}

DWORD WINAPI ZROGetFillPattern(HODC handle, void *buffer) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr || odc->state.pattern == nullptr) return 0;
  if (buffer) {
    const void *from = GlobalLock(odc->state.pattern);
    if (from == nullptr) return 0;
    memcpy(buffer, from, odc->state.patternLength);
    GlobalUnlock(odc->state.pattern);
  }
  return odc->state.patternLength;
}
