// Opening and closing the imaging system: one instance per process, the
// version handshake, ImaInit and ImaTerm, and the processor list slots.

#include <string.h>

#include "imaging.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

Globals gGlobals;

void CopyText(char *out, size_t size, const char *text) {
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(out, text, n);
  out[n] = '\0';
}

void MemDebugCallback(const char *module, int line) { ReportAt(module, line, ZRMSG_INTERNALERROR, kMsgInternal); }

void ReportVersion() {
  char path[256] = "";
  GetModuleFileName(G().module, path, sizeof path);
  IMA_REPORT(ZRMSG_STOPINFO, 0, "Version: %s\r\n%s", kVersionText, path);
}

void Forget(ImaInstance *instance) {
  for (ImaInstance *&slot : G().instances)
    if (slot == instance) slot = nullptr;
  if (G().cached == instance) G().cached = nullptr;
  instance->magic = 0;
  LocalFree(instance);
}

// What an open has done so far, undone in reverse; only what was done.
void CloseInstance(ImaInstance *instance, bool typeManager, bool loaded, bool attached) {
  DestroyInstanceZdcs(instance);
  if (typeManager) UnloadTypeManager(instance);
  if (instance->lineStyles) MemFree(instance->lineStyles);
  instance->lineStyles = nullptr;
  if (attached) DetachOP(instance, 0);
  if (loaded) UnloadOP(instance, 0);
  FreeOPList(instance);
  Forget(instance);
}

}  // namespace

Globals &G() { return gGlobals; }

ImaInstance *CurrentInstance() {
  DWORD pid = GetCurrentProcessId();
  ImaInstance *cached = G().cached;
  if (cached && cached->magic == kInstanceMagic && cached->processId == pid) return cached;
  for (ImaInstance *instance : G().instances)
    if (instance && instance->magic == kInstanceMagic && instance->processId == pid) {
      G().cached = instance;
      return instance;
    }
  return nullptr;
}

int InitEntry(const CallerInfo *ci, void *tableBuffer) {
  if (ci == nullptr || tableBuffer == nullptr) return 0;
  if (!G().memDebugRead) {
    G().memDebugRead = true;
    UINT on = GetPrivateProfileInt(ci->appName ? ci->appName : "", "MemDebug", 0, ci->profilePath);
    MemSetDebug(on, MemDebugCallback);
  }
  G().initCallback = ci->callback;
  // The host's callback is kept only while this call runs, whatever its end.
  struct ClearCallback {
    ~ClearCallback() { G().initCallback = nullptr; }
  } clear;

  if (CurrentInstance()) {
    IMA_INTERNAL();
    return 0;
  }
  int slot = -1;
  for (int i = 0; i < kMaxInstances; ++i)
    if (G().instances[i] == nullptr) {
      slot = i;
      break;
    }
  if (slot < 0) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgInstanceTable);
    return 0;
  }
  auto *instance = static_cast<ImaInstance *>(LocalAlloc(LPTR, sizeof(ImaInstance)));
  if (instance == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALERROR, kMsgLocalMemory);
    return 0;
  }
  instance->magic = kInstanceMagic;
  instance->processId = GetCurrentProcessId();
  instance->callerValue = ci->callerValue;
  instance->owner = ci->owner;
  instance->callback = ci->callback;
  instance->callerVersion = ci->version;
  instance->defaultFace = -1;
  CopyText(instance->appName, sizeof instance->appName, ci->appName);
  CopyText(instance->profilePath, sizeof instance->profilePath, ci->profilePath);
  G().instances[slot] = instance;
  G().cached = instance;

  ReportVersion();
  if (!ReadOPList(instance)) {
    Forget(instance);
    return 0;
  }
  if (!LoadTypeManager(instance)) {
    FreeOPList(instance);
    IMA_REPORT(ZRMSG_STOPWARNING, kMsgNotInitialised, "Type Manager");
    Forget(instance);
    return 0;
  }
  if (!LoadOP(instance, 0)) {
    CloseInstance(instance, true, false, false);
    return 0;
  }
  if (AttachOP(instance, 0) == nullptr) {
    CloseInstance(instance, true, true, false);
    return 0;
  }
  // The native processor proves itself with a device context on the screen.
  IMA_ZDC test = ImaCreateWindowZDC(nullptr, 0, 0);
  if (test == nullptr) {
    CloseInstance(instance, true, true, true);
    return 0;
  }
  ImaDestroyZDC(test);
  memcpy(tableBuffer, &kImaTable, sizeof kImaTable);
  return 1;
}

}  // namespace ima

using namespace ima;

extern "C" {

int WINAPI ImaTerm(void) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  CloseInstance(instance, true, true, true);
  return 1;
}

int WINAPI ImaGetOPCount(void) {
  ImaInstance *instance = CurrentInstance();
  return instance ? instance->processorCount : 0;
}

int WINAPI ImaGetOPInfo(int index, OpInfo *info) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr || info == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  if (!LoadOP(instance, index)) return 0;
  OpEntry &entry = instance->processors[index];
  memcpy(&info->descriptor, &entry.descriptor, sizeof info->descriptor);
  int result = entry.table.info ? entry.table.info(&info->module, nullptr) : 0;
  UnloadOP(instance, index);
  return result;
}

}  // extern "C"
