// The glyph cache library's own records: instances, and the caches each
// holds, every one a byte-bounded store with least-recently-used eviction.
#pragma once

#include <array>
#include <cstdint>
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

constexpr uint32_t kNone = UINT32_MAX;

// One value: its key's bytes and then its own, together in one of the
// cache's blocks, on the list of entries by recency.
struct Entry {
  uint64_t hash = 0;
  uint32_t newer = kNone, older = kNone;  // neighbours on the recency list
  DWORD size = 0;                         // of the value
  uint32_t block = kNone;                 // the block that holds the bytes
  BYTE *bytes = nullptr;                  // null while the entry is free
};

// The memory of a cache's entries: blocks filled one after another, each
// freed (or, the one being filled, begun again) when none of its entries
// is left. The blocks of few entries are packed into new ones whenever
// they hold more than twice the bytes the entries need, so that whatever
// the order of drops the memory stays within a bound of the bytes held.
struct Block {
  std::unique_ptr<BYTE[]> bytes;  // null while the block is unused
  size_t size = 0, used = 0;      // bytes allocated, and handed out from the start
  size_t live = 0;                // bytes of the entries it holds
};

struct Cache {
  WORD magic = kCacheMagic;  // cleared when the cache goes
  void *handle = nullptr;    // its key, never given out again
  Instance *owner = nullptr;
  std::string name;
  UINT keySize = 0;
  int references = 1;  // creates not yet matched by a delete
  DWORD limit = kDefaultLimit;
  size_t bytes = 0;  // keys and values held
  std::vector<Entry> entries;
  std::vector<Block> blocks;
  std::vector<uint32_t> unusedBlocks;  // places in `blocks` without memory
  uint32_t filling = kNone;  // the block new entries go into
  size_t blockBytes = 0;     // allocated in all of the blocks
  uint32_t freeEntries = kNone;  // free entries, chained through `older`
  uint32_t newest = kNone, oldest = kNone;
  size_t count = 0;  // entries held
  // Open addressing with linear probing: entry index + 1, 0 for an empty
  // slot; a power of two in size, at most half full.
  std::vector<uint32_t> slots;
  // The last lookup, for the pair of fetches (size, then data) that callers
  // make of each glyph: the entry found, kNone when none is remembered,
  // forgotten when it is dropped; and the key last missed, with its hash,
  // until the next store, as drops and limit changes never make a miss a
  // hit. A store of that key (a glyph just made) then neither hashes nor
  // looks for an old value.
  // The miss also keeps the empty slot where its search ended, good for
  // the store while `slotsChanged` (a count of the changes to the slots:
  // drops, growths and stores) is what it was at the miss.
  uint32_t lastFound = kNone;
  bool missRemembered = false;
  uint64_t lastMissedHash = 0;
  std::array<BYTE, ZRC_MAXKEY> lastMissed{};
  size_t lastMissedSlot = 0;
  uint64_t slotsChanged = 0, missedSlotsChanged = 0;
};

struct Instance {
  WORD magic = kInstanceMagic;  // cleared when the instance goes
  void *handle = nullptr;       // its key, never given out again
  ULONG_PTR callerValue = 0;
  std::vector<std::unique_ptr<Cache>> caches;
};

// Live records, found by membership before anything of them is read.
Instance *LiveInstance(const void *handle);
Cache *LiveCache(const void *handle);
// A cache made (given its key), or going: its handle is checked through
// these.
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
