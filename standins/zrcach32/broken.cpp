// Broken glyph cache libraries, for the tests of the typeface manager's
// loader:
// - ZRC_BROKEN_NOINFO: no information export at all;
// - ZRC_BROKEN_REFUSE: the export speaks version 2 only, so refuses 1;
// - ZRC_BROKEN_NOINSTANCE: binds, but slot 0 never opens an instance;
// - ZRC_BROKEN_NOSLOTS: binds with a table that has only slots 0 to 2;
// - ZRC_BROKEN_NOBITMAPS: opens instances and makes the cache
//   "ZRTVectorGlyphs", but no other; it counts what it is asked
//   (ZrcTestCalls: 0 instances opened, 1 closed, 2 caches made, 3 deleted).

#include <string.h>

#include "win/win.h"
#include "zrcache.h"

#ifndef ZRC_BROKEN_NOSLOTS
#define ZRC_BROKEN_NOSLOTS 0
#endif

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#if ZRC_BROKEN_REFUSE
ZR_EXPORT int WINAPI ZRC_INFO(ModuleInfo *info, void *) {
  if (info == nullptr) return 0;
  info->versionGiven = 2;
  return info->versionAsked == 2 ? 1 : 0;
}
#endif

#if ZRC_BROKEN_NOINSTANCE || ZRC_BROKEN_NOSLOTS
namespace {
int gInstance;
void *WINAPI CreateInstance(const CallerInfo *) { return ZRC_BROKEN_NOSLOTS ? &gInstance : nullptr; }
int WINAPI Refuse(void *) { return 0; }
void *WINAPI NoCache(void *, const char *, UINT) { return nullptr; }
int WINAPI NoStore(void *, const void *, const void *, DWORD) { return 0; }
DWORD WINAPI NoFetch(void *, const void *, void *) { return 0; }
}  // namespace

ZR_EXPORT int WINAPI ZRC_INFO(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = ZRC_VERSION;
  if (info->versionAsked != ZRC_VERSION) return 0;
  info->tableSize = ZR_TABLE_BYTES(ZRC_SLOTS);
  ZRC_TABLE t{};
  t.createInstance = CreateInstance;
  t.destroyInstance = Refuse;
  t.info = ZRC_INFO;
  if (!ZRC_BROKEN_NOSLOTS) {
    t.createCache = NoCache;
    t.deleteCache = Refuse;
    t.store = NoStore;
    t.fetch = NoFetch;
  }
  if (table) memcpy(table, &t, sizeof t);
  return 1;
}
#endif

#if ZRC_BROKEN_NOBITMAPS
namespace {
int gInstance, gCache;
int gCalls[4];
void *WINAPI CreateInstance(const CallerInfo *) {
  ++gCalls[0];
  return &gInstance;
}
int WINAPI DestroyInstance(void *instance) {
  if (instance == &gInstance) ++gCalls[1];
  return 1;
}
void *WINAPI CreateCache(void *, const char *name, UINT) {
  if (name == nullptr || strcmp(name, "ZRTVectorGlyphs") != 0) return nullptr;
  ++gCalls[2];
  return &gCache;
}
int WINAPI DeleteCache(void *cache) {
  if (cache == &gCache) ++gCalls[3];
  return 1;
}
int WINAPI Store(void *, const void *, const void *, DWORD) { return 0; }
DWORD WINAPI Fetch(void *, const void *, void *) { return 0; }
}  // namespace

ZR_EXPORT int WINAPI ZRC_INFO(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = ZRC_VERSION;
  if (info->versionAsked != ZRC_VERSION) return 0;
  info->tableSize = ZR_TABLE_BYTES(ZRC_SLOTS);
  ZRC_TABLE t{};
  t.createInstance = CreateInstance;
  t.destroyInstance = DestroyInstance;
  t.info = ZRC_INFO;
  t.createCache = CreateCache;
  t.deleteCache = DeleteCache;
  t.store = Store;
  t.fetch = Fetch;
  if (table) memcpy(table, &t, sizeof t);
  return 1;
}

ZR_EXPORT int ZrcTestCalls(int call) { return call >= 0 && call < 4 ? gCalls[call] : -1; }
#endif
