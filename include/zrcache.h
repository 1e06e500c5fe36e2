/* The glyph cache library ZRCACH32: the entry table that its information
 * export ZRC_INFO (version 1) copies, as the typeface manager calls it.
 *
 * A caller opens an instance, creates named caches in it (the names and
 * the caches are private to the instance), stores byte strings under keys
 * of the cache's fixed key size and fetches them back. The library keeps
 * its own copy of what is stored; what it holds it may drop at any time
 * (a fetch that finds nothing is a miss), so a caller never relies on a
 * store. Sizes are 1 to 65,535 bytes, so a fetch's answer of 0 always
 * means a miss.
 *
 * The library is single-threaded, as its caller is: it is called from one
 * thread. */
#ifndef ZR_CACHE_H
#define ZR_CACHE_H

#include "zrmodule.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZRC_MAXDATA 65535u /* largest value a cache holds */
#define ZRC_MAXKEY 256u    /* largest key size of a cache */

/* Slot 3: a cache of the instance by name; the same name in the same
 * instance gives the same cache (with another key size: 0). Each create is
 * matched by one delete. */
typedef void *(WINAPI *ZrcCreateCacheProc)(void *instance, const char *name, UINT keySize);
/* Slot 4: 1, or 0 for a bad handle. */
typedef int(WINAPI *ZrcDeleteCacheProc)(void *cache);
/* Slot 5: keeps a copy of `size` bytes under the key (replacing what the
 * key held); 1, or 0 when nothing was stored. */
typedef int(WINAPI *ZrcStoreProc)(void *cache, const void *key, const void *data, DWORD size);
/* Slot 6: 0 on a miss, else the size held; with a buffer (of at least that
 * size) the data is copied into it. A hit makes the entry the most recent. */
typedef DWORD(WINAPI *ZrcFetchProc)(void *cache, const void *key, void *buffer);
/* Slot 7: the most bytes (keys and values) the cache holds before it drops
 * its least recently used entries; returns the limit before, 0 for a bad
 * handle. */
typedef DWORD(WINAPI *ZrcSetLimitProc)(void *cache, DWORD bytes);

typedef struct ZRC_TABLE {
  CreateInstanceProc createInstance;   /* 0 ZRCCreateInstance: 0 is failure */
  DestroyInstanceProc destroyInstance; /* 1 ZRCDestroyInstance: deletes its caches */
  InfoExportProc info;                 /* 2 ZRC_INFO */
  ZrcCreateCacheProc createCache;      /* 3 ZRCCreateCache */
  ZrcDeleteCacheProc deleteCache;      /* 4 ZRCDeleteCache */
  ZrcStoreProc store;                  /* 5 ZRCStore */
  ZrcFetchProc fetch;                  /* 6 ZRCFetch */
  ZrcSetLimitProc setLimit;            /* 7 ZRCSetLimit */
  void *unused[10];                    /* 8-17 null */
} ZRC_TABLE;

#ifdef __cplusplus
}

static_assert(sizeof(ZRC_TABLE) == ZR_TABLE_BYTES(ZRC_SLOTS) && offsetof(ZRC_TABLE, fetch) == 6 * sizeof(void *));
#endif

#endif
