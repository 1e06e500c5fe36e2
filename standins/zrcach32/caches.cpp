// The caches: named per instance, fixed-size keys compared as bytes, a copy
// of each value, and a bound on the bytes held beyond which the least
// recently used entries are dropped.

#include <string.h>

#include <new>

#include "cache.h"

namespace zrc {
namespace {

void Drop(Cache &cache, std::list<Entry>::iterator it) {
  cache.bytes -= it->key.size() + it->data.size();
  cache.index.erase(it->key);
  cache.entries.erase(it);
}

// Drops the least recently used entries until `room` more bytes fit.
void MakeRoom(Cache &cache, size_t room) {
  while (!cache.entries.empty() && cache.bytes + room > cache.limit) Drop(cache, std::prev(cache.entries.end()));
}

}  // namespace

void *WINAPI CreateCache(void *instance, const char *name, UINT keySize) {
  Instance *inst = LiveInstance(instance);
  if (inst == nullptr || name == nullptr || keySize == 0 || keySize > ZRC_MAXKEY) return nullptr;
  for (auto &c : inst->caches) {
    if (c->name == name) {
      if (c->keySize != keySize) return nullptr;
      ++c->references;
      return c.get();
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
    return made;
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
  std::string k(static_cast<const char *>(key), cache->keySize);
  // What the key held goes first: a value that does not fit must not leave
  // the old one to be served in its place.
  auto found = cache->index.find(k);
  if (found != cache->index.end()) Drop(*cache, found->second);
  size_t need = k.size() + size;
  if (need > cache->limit) return 0;
  MakeRoom(*cache, need);
  try {
    const BYTE *bytes = static_cast<const BYTE *>(data);
    cache->entries.push_front(Entry{k, std::vector<BYTE>(bytes, bytes + size)});
    try {
      cache->index.emplace(k, cache->entries.begin());
    } catch (const std::bad_alloc &) {
      cache->entries.pop_front();
      return 0;
    }
  } catch (const std::bad_alloc &) {
    return 0;
  }
  cache->bytes += need;
  return 1;
}

DWORD WINAPI Fetch(void *handle, const void *key, void *buffer) {
  Cache *cache = LiveCache(handle);
  if (cache == nullptr || key == nullptr) return 0;
  auto found = cache->index.find(std::string(static_cast<const char *>(key), cache->keySize));
  if (found == cache->index.end()) return 0;
  auto it = found->second;
  cache->entries.splice(cache->entries.begin(), cache->entries, it);
  if (buffer) memcpy(buffer, it->data.data(), it->data.size());
  return static_cast<DWORD>(it->data.size());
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
