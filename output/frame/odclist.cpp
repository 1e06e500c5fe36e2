// The library's live device contexts, by their keys (frame/keys.h): a
// key is never given out again in the process, and never one of another
// library's.

#include <string.h>

#include "zroframe.h"

namespace {

KeyTable &Live() {
  static KeyTable live(0x0DC0);
  return live;
}

// The last key found: drawing sends many calls in a row to one context.
ULONG_PTR gLastKey = 0;
ODC *gLastOdc = nullptr;

CallerInstance *NewestInstance() {
  CallerInstance *sentinel = &Frame().instances.sentinel;
  CallerInstance *first = sentinel->next;
  return first && first != sentinel ? first : nullptr;
}

}  // namespace

void InitOdcHead(ODC *odc, CallerInstance *instance, OdcKind kind) {
  memset(odc, 0, sizeof *odc);
  odc->instance = instance ? instance->handle : nullptr;
  odc->kind = kind;
  odc->fileHandle = -1;
}

CallerInstance *OdcInstance(const ODC *odc) { return InstanceOf(odc->instance); }

HODC RegisterOdc(ODC *odc) {
  odc->handle = static_cast<HODC>(Live().Enter(odc));
  return odc->handle;
}

void UnregisterOdc(ODC *odc) {
  if (odc == nullptr) return;
  Live().Remove(odc->handle);
  if (gLastOdc == odc) {
    gLastKey = 0;
    gLastOdc = nullptr;
  }
  odc->handle = nullptr;
}

ODC *FindOdc(HODC handle) {
  ULONG_PTR key = reinterpret_cast<ULONG_PTR>(handle);
  if (key != 0 && key == gLastKey) return gLastOdc;
  auto *odc = static_cast<ODC *>(Live().Find(handle));
  if (odc == nullptr) return nullptr;
  gLastKey = key;
  gLastOdc = odc;
  return odc;
}

ODC *CheckOdc(HODC handle, const char *sourceModule, int line) {
  if (ODC *odc = FindOdc(handle)) return odc;
  ReportToCaller(NewestInstance(), sourceModule, line, kFrameKind.inconsistencyId, nullptr, ZRMSG_FAILURE);
  return nullptr;
}

int ReportOdc(const ODC *odc, const char *sourceModule, int line, UINT id, WORD flags) {
  return ReportToCaller(odc ? OdcInstance(odc) : nullptr, sourceModule, line, id, nullptr, flags);
}
