// Broken glyph cache libraries, for the tests of the typeface manager's
// loader:
// - ZRC_BROKEN_NOINFO: no information export at all;
// - ZRC_BROKEN_REFUSE: the export speaks version 2 only, so refuses 1;
// - ZRC_BROKEN_NOINSTANCE: binds, but slot 0 never opens an instance;
// - ZRC_BROKEN_NOSLOTS: binds with a table that has only slots 0 to 2;
// - ZRC_BROKEN_NOBITMAPS: opens instances and makes the cache
//   "ZRTVectorGlyphs", but no other.
// The binding ones count what they are asked (ZrcTestCalls).

#include <string.h>

#include "win/win.h"
#include "zrcache.h"

#ifndef ZRC_BROKEN_NOINSTANCE
#define ZRC_BROKEN_NOINSTANCE 0
#endif
#ifndef ZRC_BROKEN_NOSLOTS
#define ZRC_BROKEN_NOSLOTS 0
#endif
#ifndef ZRC_BROKEN_NOBITMAPS
#define ZRC_BROKEN_NOBITMAPS 0
#endif

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#if ZRC_BROKEN_REFUSE
ZR_EXPORT int WINAPI ZRC_INFO(ModuleInfo *info, void *) {
  if (info == nullptr) return 0;
  info->versionGiven = 2;
  return info->versionAsked == 2 ? 1 : 0;
}
#endif

#if ZRC_BROKEN_NOINSTANCE || ZRC_BROKEN_NOSLOTS || ZRC_BROKEN_NOBITMAPS
namespace {
int gInstance, gCache;
int gCalls[4];
void *WINAPI CreateInstance(const CallerInfo *) {
  ++gCalls[0];
  return ZRC_BROKEN_NOINSTANCE ? nullptr : &gInstance;
}
int WINAPI DestroyInstance(void *instance) {
  if (instance == &gInstance) ++gCalls[1];
  return 0;
}
// Only the vector cache, and only where that variant makes it.
void *WINAPI CreateCache(void *, const char *name, UINT) {
  if (!ZRC_BROKEN_NOBITMAPS || name == nullptr || strcmp(name, "ZRTVectorGlyphs") != 0) return nullptr;
  ++gCalls[2];
  return &gCache;
}
int WINAPI DeleteCache(void *cache) {
  if (cache == &gCache) ++gCalls[3];
  return 0;
}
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
  t.destroyInstance = DestroyInstance;
  t.info = ZRC_INFO;
  if (!ZRC_BROKEN_NOSLOTS) {
    t.createCache = CreateCache;
    t.deleteCache = DeleteCache;
    t.store = NoStore;
    t.fetch = NoFetch;
  }
  if (table) memcpy(table, &t, sizeof t);
  return 1;
}

// What the variant was asked: 0 instances opened, 1 closed, 2 caches made, 3 deleted.
ZR_EXPORT int ZrcTestCalls(int call) { return call >= 0 && call < 4 ? gCalls[call] : -1; }
#endif
