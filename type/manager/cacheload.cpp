// Locating, loading and binding the glyph cache library for an instance.
//
// The loader reports in its own name (component 54, class 8, module
// "zrcload", help file "ZRCLOAD.HLP"); the record's module field carries
// the caller value and its internal name the caller's application name.

#include <stdio.h>
#include <string.h>

#include "findfile/findfile.h"
#include "manager.h"

namespace {

struct Loader {
  HMODULE module;
  ULONG_PTR callerValue;
  char appName[40];
  MessageCallback callback;
};

void ReportLoad(const Loader &l, UINT id, const char *text) {
  if (l.callback == nullptr) return;
  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = ZRMSG_FAILURE;
  record.id = static_cast<WORD>(id);
  record.component = ZR_COMP_CACHELOADER;
  record.componentClass = ZR_CLASS_LOADER;
  if (l.callback(&record) != ZRMSG_WANTTEXT) return;
  char message[80], help[256];
  if (text == nullptr) {
    if (LoadString(l.module, id, message, sizeof message) == 0)
      snprintf(message, sizeof message, "ZRCLOAD: Error #%u", id);
    text = message;
  }
  bool hasHelp = LoadString(l.module, kStrCacheHelp, help, sizeof help) > 0;
  record.flags = ZRMSG_FAILURE | ZRMSG_TEXT;
  record.id = static_cast<WORD>(id);
  record.component = ZR_COMP_CACHELOADER;
  record.componentClass = ZR_CLASS_LOADER;
  record.module = reinterpret_cast<HINSTANCE>(l.callerValue);
  record.internalName = l.appName;
  record.sourceModule = "zrcload";
  record.line = __LINE__;
  record.text = text;
  record.helpFile = hasHelp ? help : nullptr;
  l.callback(&record);
}

void *Fail(const Loader &l, UINT id, TypeMgrInstance *inst, const char *text = nullptr) {
  ReportLoad(l, id, text);
  if (inst->cacheModule) FreeLibrary(inst->cacheModule);
  inst->cacheModule = nullptr;
  return nullptr;
}

}  // namespace

void *LoadCacheLibrary(HMODULE module, const CallerInfo *info, TypeMgrInstance *inst) {
  Loader l{module, info->callerValue, {}, info->callback};
  CopyBounded(l.appName, sizeof l.appName, info->appName);
  char file[256], path[256];
  if (LoadString(module, kStrCacheFile, file, sizeof file) == 0) return Fail(l, kMsgNoString, inst);
  if (!FindSystemFile(module, file, path, sizeof path, kStrCacheSection, kStrCacheKey))
    return Fail(l, kMsgNoCacheFile, inst);
  inst->cacheModule = LoadLibrary(path);
  if (inst->cacheModule == nullptr) return Fail(l, kMsgCacheLoad, inst);
  auto zrcInfo = reinterpret_cast<InfoExportProc>(GetProcAddress(inst->cacheModule, "ZRC_INFO"));
  if (zrcInfo == nullptr) {
    char message[336], text[336 + 256];
    if (LoadString(module, kMsgNoCacheInfo, message, sizeof message) == 0)
      CopyBounded(message, sizeof message, "GetProcAddress failure for ZRC_INFO\n");
    snprintf(text, sizeof text, "%s%s", message, path);
    return Fail(l, kMsgNoCacheInfo, inst, text);
  }
  ModuleInfo mi{};
  mi.versionAsked = ZRC_VERSION;
  memset(&inst->cache, 0, sizeof inst->cache);
  // A library that binds without every slot used here is as incompatible
  // as one that does not bind.
  const ZRC_TABLE &t = inst->cache;
  if (zrcInfo(&mi, &inst->cache) == 0 || !t.createInstance || !t.destroyInstance || !t.createCache || !t.deleteCache ||
      !t.store || !t.fetch)
    return Fail(l, kMsgCacheVersion, inst);
  void *cacheInstance = t.createInstance(info);
  if (cacheInstance == nullptr) return Fail(l, kMsgCacheInstance, inst);
  return cacheInstance;
}

void UnloadCacheLibrary(TypeMgrInstance *inst) {
  if (inst->cacheInstance) inst->cache.destroyInstance(inst->cacheInstance);
  inst->cacheInstance = nullptr;
  if (inst->cacheModule) FreeLibrary(inst->cacheModule);
  inst->cacheModule = nullptr;
}
