// Instances of the glyph cache library: one per caller, each owning the
// caches made in it.

#include <new>

#include "cache.h"

namespace zrc {

namespace {
// Made on first use and deleted at detach, never by a static destructor:
// at process exit the loader detaches the library after those have run.
std::vector<std::unique_ptr<Instance>> *gInstances = nullptr;
}  // namespace

std::vector<std::unique_ptr<Instance>> &Instances() {
  if (gInstances == nullptr) gInstances = new std::vector<std::unique_ptr<Instance>>;
  return *gInstances;
}

Instance *LiveInstance(const void *handle) {
  if (handle == nullptr) return nullptr;
  for (auto &i : Instances())
    if (i.get() == handle) return i->magic == kInstanceMagic ? i.get() : nullptr;
  return nullptr;
}

Cache *LiveCache(const void *handle) {
  if (handle == nullptr) return nullptr;
  for (auto &i : Instances())
    for (auto &c : i->caches)
      if (c.get() == handle) return c->magic == kCacheMagic ? c.get() : nullptr;
  return nullptr;
}

void *WINAPI CreateInstance(const CallerInfo *info) {
  if (info == nullptr) return nullptr;
  try {
    auto inst = std::make_unique<Instance>();
    inst->callerValue = info->callerValue;
    Instances().push_back(std::move(inst));
    return Instances().back().get();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

namespace {

void Forget(Instance *inst) {
  for (auto &c : inst->caches) c->magic = 0;
  inst->caches.clear();
  inst->magic = 0;
}

}  // namespace

int WINAPI DestroyInstance(void *handle) {
  Instance *inst = LiveInstance(handle);
  if (inst == nullptr) return 0;
  Forget(inst);
  auto &all = Instances();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->get() == inst) {
      all.erase(it);
      break;
    }
  }
  return 1;
}

void DestroyAll() {
  if (gInstances == nullptr) return;
  for (auto &i : *gInstances) Forget(i.get());
  delete gInstances;
  gInstances = nullptr;
}

}  // namespace zrc
