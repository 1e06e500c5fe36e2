// Instances of the glyph cache library: one per caller, each owning the
// caches made in it.

#include <new>
#include <unordered_map>

#include "cache.h"

namespace zrc {

namespace {

// Every open instance and every cache of them, by the key given out for
// it, so that a handle is checked at the same cost however many there
// are. Keys are serial numbers under a tag that makes them no address, so
// a closed record's key is refused even when its memory went to a new
// one. Made on first use and deleted at detach, never by a static
// destructor: at process exit the loader detaches the library after those
// have run.
struct Registry {
  std::unordered_map<const void *, std::unique_ptr<Instance>> instances;
  std::unordered_map<const void *, Cache *> caches;
};
Registry *gRegistry = nullptr;
ULONG_PTR gLastSerial = 0;
// The cache found last: a caller works with one cache at a time.
Cache *gLastCache = nullptr;

constexpr ULONG_PTR kInstanceTag = static_cast<ULONG_PTR>(0x52C0) << 48;
constexpr ULONG_PTR kCacheTag = static_cast<ULONG_PTR>(0x52C1) << 48;

void *NewKey(ULONG_PTR tag) { return reinterpret_cast<void *>(tag | ++gLastSerial); }

Registry &Live() {
  if (gRegistry == nullptr) gRegistry = new Registry;
  return *gRegistry;
}

}  // namespace

Instance *LiveInstance(const void *handle) {
  if (handle == nullptr || gRegistry == nullptr) return nullptr;
  auto it = gRegistry->instances.find(handle);
  if (it == gRegistry->instances.end()) return nullptr;
  return it->second->magic == kInstanceMagic ? it->second.get() : nullptr;
}

Cache *LiveCache(const void *handle) {
  if (handle == nullptr || gRegistry == nullptr) return nullptr;
  if (gLastCache != nullptr && handle == gLastCache->handle) return gLastCache;
  auto it = gRegistry->caches.find(handle);
  if (it == gRegistry->caches.end() || it->second->magic != kCacheMagic) return nullptr;
  gLastCache = it->second;
  return it->second;
}

void EnterCache(Cache *cache) {
  cache->handle = NewKey(kCacheTag);
  Live().caches.emplace(cache->handle, cache);
}

void ForgetCache(const Cache *cache) {
  if (gLastCache == cache) gLastCache = nullptr;
  if (gRegistry) gRegistry->caches.erase(cache->handle);
}

void *WINAPI CreateInstance(const CallerInfo *info) {
  if (info == nullptr) return nullptr;
  try {
    auto inst = std::make_unique<Instance>();
    inst->callerValue = info->callerValue;
    void *key = NewKey(kInstanceTag);
    inst->handle = key;
    Live().instances.emplace(key, std::move(inst));
    return key;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

namespace {

void Forget(Instance *inst) {
  for (auto &c : inst->caches) {
    c->magic = 0;
    ForgetCache(c.get());
  }
  inst->caches.clear();
  inst->magic = 0;
}

}  // namespace

int WINAPI DestroyInstance(void *handle) {
  Instance *inst = LiveInstance(handle);
  if (inst == nullptr) return 0;
  Forget(inst);
  gRegistry->instances.erase(inst->handle);
  return 1;
}

void DestroyAll() {
  if (gRegistry == nullptr) return;
  for (auto &[handle, inst] : gRegistry->instances) Forget(inst.get());
  delete gRegistry;
  gRegistry = nullptr;
}

}  // namespace zrc
