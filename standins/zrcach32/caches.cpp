// The caches: named per instance, fixed-size keys compared as bytes, a copy
// of each value, and a bound on the bytes held beyond which the least
// recently used entries are dropped.

#include <string.h>

#include <new>

#include "cache.h"

namespace zrc {
namespace {

// The key's bytes mixed into 64 bits, eight at a time.
inline uint64_t MixKey(const BYTE *key, UINT size) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  for (UINT i = 0; i < size; i += 8) {
    uint64_t chunk = 0;
    memcpy(&chunk, key + i, size - i < 8 ? size - i : 8);
    h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

// The key sizes of the typeface manager's caches get their own copies, with
// the loop and the copies unrolled for the constant size.
uint64_t Hash(const BYTE *key, UINT size) {
  if (size == 4) return MixKey(key, 4);
  if (size == 16) return MixKey(key, 16);
  return MixKey(key, size);
}

bool SameKey(const BYTE *a, const BYTE *b, UINT size) {
  if (size == 4) return memcmp(a, b, 4) == 0;
  if (size == 16) return memcmp(a, b, 16) == 0;
  return memcmp(a, b, size) == 0;
}

void CopyKey(BYTE *to, const BYTE *from, UINT size) {
  if (size == 4)
    memcpy(to, from, 4);
  else if (size == 16)
    memcpy(to, from, 16);
  else
    memcpy(to, from, size);
}

// A value copied out to a caller, who most often reads its head at once:
// a small one (a glyph of text sizes) sixteen bytes at a time from its
// start, its last sixteen again from its end, so that a read of a whole
// sixteen of the head finds it in one store; a larger one as memcpy
// copies it, which its length outweighs.
void CopyValue(BYTE *to, const BYTE *from, size_t size) {
  if (size < 16 || size > 256) {
    memcpy(to, from, size);
    return;
  }
  for (size_t at = 0; at + 16 <= size; at += 16) memcpy(to + at, from + at, 16);
  if (size % 16 != 0) memcpy(to + size - 16, from + size - 16, 16);
}

size_t Mask(const Cache &cache) { return cache.slots.size() - 1; }

// The slot that holds the entry of this key, or of `entry` itself; the
// empty slot where the search stopped when there is none.
size_t SlotOf(const Cache &cache, const BYTE *key, uint64_t hash) {
  for (size_t i = hash & Mask(cache);; i = (i + 1) & Mask(cache)) {
    uint32_t e = cache.slots[i];
    if (e == 0) return i;
    const Entry &entry = cache.entries[e - 1];
    if (entry.hash == hash && SameKey(entry.bytes, key, cache.keySize)) return i;
  }
}

void Unlink(Cache &cache, uint32_t e) {
  Entry &entry = cache.entries[e];
  if (entry.newer != kNone)
    cache.entries[entry.newer].older = entry.older;
  else
    cache.newest = entry.older;
  if (entry.older != kNone)
    cache.entries[entry.older].newer = entry.newer;
  else
    cache.oldest = entry.newer;
  entry.newer = entry.older = kNone;
}

void MakeNewest(Cache &cache, uint32_t e) {
  Entry &entry = cache.entries[e];
  entry.older = cache.newest;
  entry.newer = kNone;
  if (cache.newest != kNone) cache.entries[cache.newest].newer = e;
  cache.newest = e;
  if (cache.oldest == kNone) cache.oldest = e;
}

// Empties slot i, moving later entries of its probe run back over it so
// that every entry stays reachable from its home slot.
void EmptySlot(Cache &cache, size_t i) {
  const size_t mask = Mask(cache);
  for (size_t j = (i + 1) & mask; cache.slots[j] != 0; j = (j + 1) & mask) {
    size_t home = cache.entries[cache.slots[j] - 1].hash & mask;
    if (((j - home) & mask) >= ((j - i) & mask)) {
      cache.slots[i] = cache.slots[j];
      i = j;
    }
  }
  cache.slots[i] = 0;
}

// Blocks of this size take the entries of up to a quarter of it; a larger
// entry has a block of its own.
constexpr size_t kBlockSize = 16u << 10;

// A block of `size` bytes, in a place left unused or a new one.
uint32_t NewBlock(Cache &cache, size_t size) {
  if (cache.unusedBlocks.empty()) {
    cache.unusedBlocks.reserve(cache.blocks.size() + 1);
    cache.blocks.emplace_back();
    cache.unusedBlocks.push_back(static_cast<uint32_t>(cache.blocks.size() - 1));
  }
  const uint32_t b = cache.unusedBlocks.back();
  Block &block = cache.blocks[b];
  block.bytes.reset(new BYTE[size]);
  cache.unusedBlocks.pop_back();
  block.size = size;
  block.used = block.live = 0;
  cache.blockBytes += size;
  return b;
}

// Copies every entry's bytes into one block of just their size and frees
// the old blocks. When that block cannot be made nothing changes.
void Pack(Cache &cache) {
  std::unique_ptr<BYTE[]> packed(cache.bytes != 0 ? new BYTE[cache.bytes] : nullptr);
  size_t at = 0;
  for (Entry &entry : cache.entries) {
    if (entry.bytes == nullptr) continue;
    const size_t n = cache.keySize + size_t{entry.size};
    memcpy(packed.get() + at, entry.bytes, n);
    entry.bytes = packed.get() + at;
    entry.block = 0;
    at += n;
  }
  cache.blocks.clear();
  cache.unusedBlocks.clear();
  cache.filling = kNone;
  cache.blockBytes = at;
  if (at == 0) return;
  Block &block = cache.blocks.emplace_back();  // within the old capacity
  block.bytes = std::move(packed);
  block.size = block.used = block.live = at;
}

// Room for an entry of `need` bytes: the next bytes of the block being
// filled, else those of a new block, the blocks packed first when they
// hold more than twice what the entries need and a block more. Throws
// bad_alloc.
BYTE *Place(Cache &cache, size_t need, uint32_t *blockOf) {
  uint32_t b = cache.filling;
  if (b == kNone || cache.blocks[b].size - cache.blocks[b].used < need) {
    const bool own = need > kBlockSize / 4;
    const size_t size = own ? need : kBlockSize;
    if (cache.blockBytes > 2 * cache.bytes + kBlockSize) {
      try {
        Pack(cache);
      } catch (const std::bad_alloc &) {
        // The blocks stay as they are.
      }
    }
    b = NewBlock(cache, size);
    if (!own) cache.filling = b;
  }
  Block &block = cache.blocks[b];
  BYTE *at = block.bytes.get() + block.used;
  block.used += need;
  block.live += need;
  *blockOf = b;
  return at;
}

// Gives back an entry's `need` bytes: a block left without entries is
// freed, or begun again when it is the one being filled.
void Release(Cache &cache, uint32_t b, size_t need) {
  Block &block = cache.blocks[b];
  block.live -= need;
  if (block.live != 0) return;
  if (b == cache.filling) {
    block.used = 0;
    return;
  }
  cache.blockBytes -= block.size;
  block.bytes.reset();
  block.size = block.used = 0;
  cache.unusedBlocks.push_back(b);  // room kept when it was made
}

void Drop(Cache &cache, size_t slot) {
  ++cache.slotsChanged;
  uint32_t e = cache.slots[slot] - 1;
  Entry &entry = cache.entries[e];
  cache.bytes -= cache.keySize + entry.size;
  EmptySlot(cache, slot);
  Unlink(cache, e);
  if (cache.lastFound == e) cache.lastFound = kNone;
  Release(cache, entry.block, cache.keySize + size_t{entry.size});
  entry.bytes = nullptr;
  entry.block = kNone;
  entry.older = cache.freeEntries;
  cache.freeEntries = e;
  --cache.count;
}

// Drops the least recently used entries until `room` more bytes fit.
void MakeRoom(Cache &cache, size_t room) {
  while (cache.oldest != kNone && cache.bytes + room > cache.limit) {
    const Entry &entry = cache.entries[cache.oldest];
    Drop(cache, SlotOf(cache, entry.bytes, entry.hash));
  }
}

// Room in the slots for one more entry, at most half of them used.
void Reserve(Cache &cache) {
  if (!cache.slots.empty() && (cache.count + 1) * 2 <= cache.slots.size()) return;
  std::vector<uint32_t> slots(cache.slots.empty() ? 64 : cache.slots.size() * 2, 0);
  ++cache.slotsChanged;
  // The entries never outnumber half the slots (free ones are reused
  // first): one growth of each, not one per doubling of the entries.
  cache.entries.reserve(slots.size() / 2);
  cache.slots.swap(slots);
  for (uint32_t e : slots) {
    if (e == 0) continue;
    size_t i = cache.entries[e - 1].hash & Mask(cache);
    while (cache.slots[i] != 0) i = (i + 1) & Mask(cache);
    cache.slots[i] = e;
  }
}

}  // namespace

void *WINAPI CreateCache(void *instance, const char *name, UINT keySize) {
  Instance *inst = LiveInstance(instance);
  if (inst == nullptr || name == nullptr || keySize == 0 || keySize > ZRC_MAXKEY) return nullptr;
  for (auto &c : inst->caches) {
    if (c->name == name) {
      if (c->keySize != keySize) return nullptr;
      ++c->references;
      return c->handle;
    }
  }
  try {
    auto cache = std::make_unique<Cache>();
    cache->owner = inst;
    cache->name = name;
    cache->keySize = keySize;
    Cache *made = cache.get();
    EnterCache(made);
    try {
      inst->caches.push_back(std::move(cache));
    } catch (const std::bad_alloc &) {
      ForgetCache(made);
      throw;
    }
    return made->handle;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

int WINAPI DeleteCache(void *handle) {
  Cache *cache = LiveCache(handle);
  if (cache == nullptr) return 0;
  if (--cache->references > 0) return 1;
  cache->magic = 0;
  ForgetCache(cache);
  auto &list = cache->owner->caches;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == cache) {
      list.erase(it);
      break;
    }
  }
  return 1;
}

int WINAPI Store(void *handle, const void *key, const void *data, DWORD size) {
  Cache *cache = LiveCache(handle);
  if (cache == nullptr || key == nullptr || data == nullptr || size == 0 || size > ZRC_MAXDATA) return 0;
  const BYTE *k = static_cast<const BYTE *>(key);
  const bool missed = cache->missRemembered && SameKey(cache->lastMissed.data(), k, cache->keySize);
  const uint64_t hash = missed ? cache->lastMissedHash : Hash(k, cache->keySize);
  cache->missRemembered = false;
  // What the key held goes first: a value that does not fit must not leave
  // the old one to be served in its place.
  if (!missed && !cache->slots.empty()) {
    size_t slot = SlotOf(*cache, k, hash);
    if (cache->slots[slot] != 0) Drop(*cache, slot);
  }
  size_t need = cache->keySize + size_t{size};
  if (need > cache->limit) return 0;
  MakeRoom(*cache, need);
  try {
    Reserve(*cache);
    if (cache->freeEntries == kNone) {
      if (cache->entries.size() >= kNone - 1) return 0;
      // A free entry until its bytes have their place.
      cache->entries.emplace_back();
      cache->freeEntries = static_cast<uint32_t>(cache->entries.size() - 1);
    }
    uint32_t block;
    BYTE *bytes = Place(*cache, need, &block);
    const uint32_t e = cache->freeEntries;
    cache->freeEntries = cache->entries[e].older;
    Entry &entry = cache->entries[e];
    CopyKey(bytes, k, cache->keySize);
    memcpy(bytes + cache->keySize, data, size);
    entry.bytes = bytes;
    entry.block = block;
    entry.hash = hash;
    entry.size = size;
    // The empty slot where the miss ended takes the key while no slot has
    // changed since.
    const bool slotKnown = missed && cache->missedSlotsChanged == cache->slotsChanged;
    cache->slots[slotKnown ? cache->lastMissedSlot : SlotOf(*cache, k, hash)] = e + 1;
    ++cache->slotsChanged;
    MakeNewest(*cache, e);
    cache->lastFound = e;
  } catch (const std::bad_alloc &) {
    return 0;
  }
  ++cache->count;
  cache->bytes += need;
  return 1;
}

DWORD WINAPI Fetch(void *handle, const void *key, void *buffer) {
  Cache *cache = LiveCache(handle);
  if (cache == nullptr || key == nullptr || cache->slots.empty()) return 0;
  const BYTE *k = static_cast<const BYTE *>(key);
  const UINT keySize = cache->keySize;
  uint32_t e = cache->lastFound;
  if (e == kNone || !SameKey(cache->entries[e].bytes, k, keySize)) {
    if (cache->missRemembered && SameKey(cache->lastMissed.data(), k, keySize)) return 0;
    const uint64_t hash = Hash(k, keySize);
    const size_t slot = SlotOf(*cache, k, hash);
    e = cache->slots[slot];
    if (e == 0) {
      CopyKey(cache->lastMissed.data(), k, keySize);
      cache->lastMissedHash = hash;
      cache->lastMissedSlot = slot;
      cache->missedSlotsChanged = cache->slotsChanged;
      cache->missRemembered = true;
      return 0;
    }
    --e;
    cache->lastFound = e;
  }
  if (cache->newest != e) {
    Unlink(*cache, e);
    MakeNewest(*cache, e);
  }
  const Entry &entry = cache->entries[e];
  if (buffer) CopyValue(static_cast<BYTE *>(buffer), entry.bytes + keySize, entry.size);
  return entry.size;
}

DWORD WINAPI SetLimit(void *handle, DWORD bytes) {
  Cache *cache = LiveCache(handle);
  if (cache == nullptr) return 0;
  DWORD before = cache->limit;
  cache->limit = bytes;
  MakeRoom(*cache, 0);
  return before;
}

}  // namespace zrc
