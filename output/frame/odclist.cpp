// The library's live device contexts. A key is the library's component
// number above a serial count, so it is never reused in the process and
// never one of another processor's keys.

#include <string.h>

#include <unordered_map>

#include "zroframe.h"

namespace {

std::unordered_map<ULONG_PTR, ODC *> &Live() {
  static std::unordered_map<ULONG_PTR, ODC *> live;
  return live;
}

ULONG_PTR gSerial = 0;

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
  odc->instance = instance;
  odc->kind = kind;
  odc->fileHandle = -1;
}

HODC RegisterOdc(ODC *odc) {
  ULONG_PTR key = (static_cast<ULONG_PTR>(kFrameLibrary.component) << 40) | ++gSerial;
  odc->handle = reinterpret_cast<HODC>(key);
  Live()[key] = odc;
  return odc->handle;
}

void UnregisterOdc(ODC *odc) {
  if (odc == nullptr) return;
  Live().erase(reinterpret_cast<ULONG_PTR>(odc->handle));
  if (gLastOdc == odc) {
    gLastKey = 0;
    gLastOdc = nullptr;
  }
  odc->handle = nullptr;
}

ODC *FindOdc(HODC handle) {
  ULONG_PTR key = reinterpret_cast<ULONG_PTR>(handle);
  if (key != 0 && key == gLastKey) return gLastOdc;
  auto it = Live().find(key);
  if (it == Live().end()) return nullptr;
  gLastKey = key;
  gLastOdc = it->second;
  return it->second;
}

ODC *CheckOdc(HODC handle, const char *sourceModule, int line) {
  if (ODC *odc = FindOdc(handle)) return odc;
  ReportToCaller(NewestInstance(), sourceModule, line, kFrameKind.inconsistencyId, nullptr, ZRMSG_FAILURE);
  return nullptr;
}

int ReportOdc(const ODC *odc, const char *sourceModule, int line, UINT id, WORD flags) {
  return ReportToCaller(odc ? static_cast<const CallerInstance *>(odc->instance) : nullptr, sourceModule, line, id,
                        nullptr, flags);
}
