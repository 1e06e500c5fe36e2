// Caller instances of the typeface manager: each holds the glyph cache
// library with its two caches and one instance of every font engine.

#include <string.h>

#include "manager.h"
#include "typemem/typemem.h"

namespace {

constexpr const char *kVectorCache = "ZRTVectorGlyphs";
constexpr const char *kBitmapCache = "ZRTBitmapGlyphs";
constexpr UINT kOutlineKeySize = 4;
constexpr UINT kBitmapKeySize = 16;

CallerInfo CallerOf(const TypeMgrInstance *inst, WORD version) {
  CallerInfo info{};
  info.version = version;
  info.callerValue = inst->base.callerValue;
  info.appName = inst->base.appName;
  info.profilePath = inst->base.profilePath;
  info.callback = inst->base.callback;
  info.owner = inst->base.owner;
  return info;
}

void DeleteCaches(TypeMgrInstance *inst) {
  if (inst->vectorCache) inst->cache.deleteCache(inst->vectorCache);
  if (inst->bitmapCache) inst->cache.deleteCache(inst->bitmapCache);
  inst->vectorCache = inst->bitmapCache = nullptr;
}

// What every instance shares goes with the last of them.
void FreeShared() {
  TypeMgrState &s = State();
  UnloadEngines();
  FreeAllContexts();
  FreeTypefaceList();
  TypeMgrFree(s.engines);
  s.engines = nullptr;
  s.engineCount = 0;
  s.enginesBuilt = false;
}

// Undoes a creation that failed after the cache library was bound.
void *Abandon(TypeMgrInstance *inst) {
  DeleteCaches(inst);
  UnloadCacheLibrary(inst);
  inst->base.magic = 0;
  TypeMgrFree(inst);
  // A first instance that fails leaves no engine table behind.
  if (Frame().instances.count == 0) FreeShared();
  return nullptr;
}

}  // namespace

void *WINAPI ZRTCreateInstance(const CallerInfo *info) {
  if (info == nullptr) return nullptr;
  auto *inst = static_cast<TypeMgrInstance *>(TypeMgrAlloc(sizeof(TypeMgrInstance)));
  if (inst == nullptr) return nullptr;
  // Zeroed: a failure part-way closes only what was opened.
  memset(inst, 0, sizeof *inst);
  CallerInstance &b = inst->base;
  b.magic = kInstanceMagic;
  b.callerValue = info->callerValue;
  b.callerVersion = info->version;
  b.callback = info->callback;
  b.owner = info->owner;
  CopyBounded(b.appName, sizeof b.appName, info->appName);
  CopyBounded(b.profilePath, sizeof b.profilePath, info->profilePath);
  b.component = ZR_COMP_TYPEMGR;
  b.componentClass = ZR_CLASS_LIBRARY;
  ReportModuleVersion(&b, kVersionText);

  CallerInfo cacheCaller = CallerOf(inst, ZRC_VERSION);
  inst->cacheInstance = LoadCacheLibrary(Frame().module, &cacheCaller, inst);
  if (inst->cacheInstance == nullptr) {
    b.magic = 0;
    TypeMgrFree(inst);
    return nullptr;
  }
  inst->vectorCache = inst->cache.createCache(inst->cacheInstance, kVectorCache, kOutlineKeySize);
  if (inst->vectorCache) inst->bitmapCache = inst->cache.createCache(inst->cacheInstance, kBitmapCache, kBitmapKeySize);
  if (inst->bitmapCache == nullptr) return Abandon(inst);
  if (!State().enginesBuilt && !BuildEngineTable(inst)) return Abandon(inst);

  CallerInfo engineCaller = CallerOf(inst, ZFE_VERSION);
  if (!OpenEngineInstances(inst, &engineCaller)) {
    CloseEngineInstances(inst);
    Report(inst, "zrtinter", __LINE__, kMsgEngineInstance, nullptr, ZRMSG_FAILURE);
    return Abandon(inst);
  }

  if (!EnterInstance(&b)) {
    CloseEngineInstances(inst);
    return Abandon(inst);
  }
  return b.handle;
}

int WINAPI ZRTDestroyInstance(void *handle) {
  if (!CheckInstance(handle)) return 0;
  TypeMgrInstance *inst = AsInstance(handle);
  CloseLeftoverContexts(inst);
  DeleteCaches(inst);
  UnloadCacheLibrary(inst);
  int result = CloseEngineInstances(inst);
  UnlinkInstance(&inst->base);
  if (Frame().instances.count == 0) FreeShared();
  return result;
}
