// Instances of the glyph cache library: one per caller, each owning the
// caches made in it.

#include <new>
#include <unordered_map>

#include "cache.h"

namespace zrc {

namespace {

// Every open instance and every cache of them, by address, so that a handle
// is checked at the same cost however many there are. Made on first use
// and deleted at detach, never by a static destructor: at process exit the
// loader detaches the library after those have run.
struct Registry {
  std::unordered_map<const void *, std::unique_ptr<Instance>> instances;
  std::unordered_map<const void *, Cache *> caches;
};
Registry *gRegistry = nullptr;
// The cache found last: a caller works with one cache at a time.
const Cache *gLastCache = nullptr;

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
  if (handle == gLastCache) return const_cast<Cache *>(gLastCache);
  auto it = gRegistry->caches.find(handle);
  if (it == gRegistry->caches.end() || it->second->magic != kCacheMagic) return nullptr;
  gLastCache = it->second;
  return it->second;
}

void EnterCache(Cache *cache) { Live().caches.emplace(cache, cache); }

void ForgetCache(const Cache *cache) {
  if (gLastCache == cache) gLastCache = nullptr;
  if (gRegistry) gRegistry->caches.erase(cache);
}

void *WINAPI CreateInstance(const CallerInfo *info) {
  if (info == nullptr) return nullptr;
  try {
    auto inst = std::make_unique<Instance>();
    inst->callerValue = info->callerValue;
    Instance *made = inst.get();
    Live().instances.emplace(made, std::move(inst));
    return made;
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
  gRegistry->instances.erase(inst);
  return 1;
}

void DestroyAll() {
  if (gRegistry == nullptr) return;
  for (auto &[handle, inst] : gRegistry->instances) Forget(inst.get());
  delete gRegistry;
  gRegistry = nullptr;
}

}  // namespace zrc
