// The glyph cache library's own records: instances, and the caches each
// holds, every one a byte-bounded store with least-recently-used eviction.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/win.h"
#include "zrcache.h"

extern "C" int WINAPI ZRC_INFO(ModuleInfo *info, void *table);

namespace zrc {

constexpr WORD kInstanceMagic = 0x4352;  // "RC"
constexpr WORD kCacheMagic = 0x4343;     // "CC"
// The limit a cache starts with: plenty for the glyphs of a drawing session,
// and bounded however much a host zooms and rotates.
constexpr DWORD kDefaultLimit = 4u << 20;

struct Instance;

struct Entry {
  std::string key;
  std::vector<BYTE> data;
};

struct Cache {
  WORD magic = kCacheMagic;  // cleared when the cache goes
  Instance *owner = nullptr;
  std::string name;
  UINT keySize = 0;
  int references = 1;  // creates not yet matched by a delete
  DWORD limit = kDefaultLimit;
  size_t bytes = 0;          // keys and values held
  std::list<Entry> entries;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
};

struct Instance {
  WORD magic = kInstanceMagic;  // cleared when the instance goes
  ULONG_PTR callerValue = 0;
  std::vector<std::unique_ptr<Cache>> caches;
};

// Live records, found by membership before anything of them is read.
Instance *LiveInstance(const void *handle);
Cache *LiveCache(const void *handle);
// A cache made, or going: its handle is checked through these.
void EnterCache(Cache *cache);
void ForgetCache(const Cache *cache);
// Closes every instance still open, at detach.
void DestroyAll();

// The entries of ZRC_TABLE.
void *WINAPI CreateInstance(const CallerInfo *info);
int WINAPI DestroyInstance(void *instance);
void *WINAPI CreateCache(void *instance, const char *name, UINT keySize);
int WINAPI DeleteCache(void *cache);
int WINAPI Store(void *cache, const void *key, const void *data, DWORD size);
DWORD WINAPI Fetch(void *cache, const void *key, void *buffer);
DWORD WINAPI SetLimit(void *cache, DWORD bytes);

}  // namespace zrc
