// The plug-in frame: attach and detach, the handshake and caller instances.

#include "frame/frame.h"

#include <stdio.h>
#include <string.h>

#include "gauge/gauge.h"
#include "zrmem/zrmem.h"

namespace {

FrameState gFrame;

void MakeEmpty(InstanceList &list) {
  list.sentinel.next = &list.sentinel;
  list.sentinel.prev = &list.sentinel;
  list.count = 0;
}

}  // namespace

FrameState &Frame() { return gFrame; }

void CopyBounded(char *destination, size_t size, const char *text) {
  if (size == 0) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(destination, text, n);
  destination[n] = '\0';
}

BOOL FrameDllMain(HINSTANCE module, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) return AttachProcess(module);
  if (reason == DLL_PROCESS_DETACH) DetachProcess();
  return TRUE;
}

int AttachProcess(HINSTANCE module) {
  DWORD v = GetVersion();
  gFrame.osVersion = static_cast<WORD>((LOBYTE(v) << 8) | HIBYTE(LOWORD(v)));
  gFrame.module = module;
  gFrame.detached = false;
  MakeEmpty(gFrame.instances);
  gFrame.instanceKeys.Clear();
  if (LoadString(module, kFrameKind.internalNameId, gFrame.internalName, sizeof gFrame.internalName) == 0) return 0;
  if (kFrameKind.registersGauge && !RegisterGaugeClass(module)) return 0;
  return kFrameLibrary.attach ? kFrameLibrary.attach(module) : 1;
}

void DetachProcess() {
  if (gFrame.detached) return;
  gFrame.detached = true;
  if (gFrame.osVersion <= 0x0309) return;  // the clean-up runs on 3.10 and later
  if (kFrameLibrary.detach) kFrameLibrary.detach();
  if (gFrame.instances.sentinel.next != nullptr && gFrame.instances.count > 0) {
    DestroyAllInstances();
    if (kFrameKind.callsLastInstanceHook && kFrameLibrary.lastInstance) kFrameLibrary.lastInstance();
  }
  if (kFrameKind.registersGauge) UnregisterGaugeClass(gFrame.module);
  if (kFrameKind.unregistersPalette) {
    WNDCLASS wc;
    if (GetClassInfo(gFrame.module, "ZR_Palette", &wc)) UnregisterClass("ZR_Palette", gFrame.module);
  }
}

int FrameInfoExport(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = kFrameKind.interfaceVersion;
  if (info->versionAsked != kFrameKind.interfaceVersion) return 0;
  if (info->flags & MI_INTERNALNAME)
    if (LoadString(gFrame.module, kFrameKind.internalNameId, info->name, sizeof info->name) == 0) return 0;
  if (info->flags & MI_DISPLAYNAME)
    if (LoadString(gFrame.module, kFrameKind.displayNameId, info->name, sizeof info->name) == 0) return 0;
  return kFrameLibrary.fillModuleInfo ? kFrameLibrary.fillModuleInfo(info, table) : DefaultFillModuleInfo(info, table);
}

int DefaultFillModuleInfo(ModuleInfo *info, void *table) {
  info->kind = kFrameLibrary.kindWord;
  info->component = kFrameLibrary.component;
  info->componentClass = kFrameLibrary.componentClass;
  info->tableSize = ZR_TABLE_BYTES(kFrameKind.slots);
  if (table) memcpy(table, kFrameLibrary.table, ZR_TABLE_BYTES(kFrameKind.slots));
  return 1;
}

CallerInstance *CreateCallerInstance(const CallerInfo *info) {
  if (info == nullptr) return nullptr;
  auto *inst = static_cast<CallerInstance *>(MemAlloc(sizeof(CallerInstance)));
  if (inst == nullptr) return nullptr;
  memset(inst, 0, sizeof *inst);
  inst->magic = kInstanceMagic;
  inst->callerVersion = info->version;
  inst->callerValue = info->callerValue;
  inst->callback = info->callback;
  inst->owner = info->owner;
  // Null names are taken as empty texts.
  CopyBounded(inst->appName, sizeof inst->appName, info->appName);
  CopyBounded(inst->profilePath, sizeof inst->profilePath, info->profilePath);
  inst->component = kFrameLibrary.component;
  inst->componentClass = kFrameLibrary.componentClass;
  int ok = 1;
  if (kFrameLibrary.initInstance) {
    ok = kFrameLibrary.initInstance(inst);
  } else {
    // The answer to the version report does not decide the creation.
    ReportModuleVersion(inst, kFrameLibrary.versionText);
  }
  if (!ok || !EnterInstance(inst)) {
    inst->magic = 0;
    MemFree(inst);
    return nullptr;
  }
  return inst;
}

void *CreateInstanceKey(const CallerInfo *info) {
  CallerInstance *inst = CreateCallerInstance(info);
  return inst ? inst->handle : nullptr;
}

bool EnterInstance(CallerInstance *instance) {
  void *key = gFrame.instanceKeys.Enter(instance);
  if (key == nullptr) return false;
  instance->handle = key;
  InstanceList &list = gFrame.instances;
  instance->next = list.sentinel.next;
  instance->prev = &list.sentinel;
  list.sentinel.next->prev = instance;
  list.sentinel.next = instance;
  ++list.count;
  return true;
}

int DestroyCallerInstance(void *handle) {
  if (!CheckInstance(handle)) return 0;
  CallerInstance *inst = InstanceOf(handle);
  int result = kFrameLibrary.closeInstance ? kFrameLibrary.closeInstance(inst) : 1;
  // The close hook may have called back into the library: free only what is
  // still ours.
  if (InstanceOf(handle) == inst) UnlinkInstance(inst);
  if (gFrame.instances.count == 0 && kFrameKind.callsLastInstanceHook && kFrameLibrary.lastInstance)
    kFrameLibrary.lastInstance();
  return result;
}

CallerInstance *InstanceOf(const void *handle) {
  if (handle == nullptr) return nullptr;
  auto *inst = static_cast<CallerInstance *>(gFrame.instanceKeys.Find(handle));
  return inst && inst->magic == kInstanceMagic ? inst : nullptr;
}

bool IsLiveInstance(const void *handle) { return InstanceOf(handle) != nullptr; }

int CheckInstance(const void *handle) {
  if (IsLiveInstance(handle)) return 1;
  char text[80];
  if (LoadString(gFrame.module, kFrameKind.badInstanceId, text, sizeof text) == 0)
    CopyBounded(text, sizeof text, kFrameKind.badInstanceText);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, text, "Error", MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
  return 0;
}

void ReportModuleVersion(CallerInstance *instance, const char *versionText) {
  char path[257];
  DWORD max = kFrameKind.modulePathMax < sizeof path ? kFrameKind.modulePathMax : sizeof path - 1;
  DWORD n = GetModuleFileName(gFrame.module, path, max + 1);
  if (n == 0) return;
  path[max] = '\0';  // at most modulePathMax characters, always terminated
  char text[400];
  snprintf(text, sizeof text, "Version: %s\r\n%s", versionText ? versionText : "", path);
  ReportToCaller(instance, kFrameKind.reportModule, __LINE__, 0, text, ZRMSG_INFO);
}

void UnlinkInstance(CallerInstance *instance) {
  gFrame.instanceKeys.Remove(instance->handle);
  instance->handle = nullptr;
  instance->prev->next = instance->next;
  instance->next->prev = instance->prev;
  instance->magic = 0;
  instance->next = instance->prev = nullptr;
  MemFree(instance);
  --gFrame.instances.count;
}

void DestroyAllInstances() {
  InstanceList &list = gFrame.instances;
  while (list.sentinel.next != &list.sentinel) {
    CallerInstance *inst = list.sentinel.next;
    void *key = inst->handle;  // the hook may close the instance itself
    if (kFrameLibrary.closeInstance) kFrameLibrary.closeInstance(inst);
    if (InstanceOf(key) == inst) UnlinkInstance(inst);
  }
  list.count = 0;
}

void *FrameAlloc(DWORD size) { return MemAlloc(size); }
void FrameFree(void *block) { MemFree(block); }
void *FrameRealloc(void *block, DWORD size) { return MemRealloc(block, size); }
DWORD FrameMemTotal() { return MemTotal(); }
void FrameCopy(void *destination, const void *source, DWORD count) { MemCopy(destination, source, count); }
